#pragma once
// Window positions and sizes are kept in twips: 1440 per inch of the screen's logical
// resolution (15 per pixel at 96 DPI).

#include <cmath>

inline int twipsToPixels(double twips, double dpi) {
  return int(std::lround(twips * (dpi > 0 ? dpi : 96.0) / 1440.0));
}
inline int pixelsToTwips(double pixels, double dpi) {
  return int(std::lround(pixels * 1440.0 / (dpi > 0 ? dpi : 96.0)));
}
