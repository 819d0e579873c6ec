/*
 * Checks UTF-8 one sequence at a time: the lead byte gives the count of continuation bytes, the
 * smallest value allowed and the first bits.
 */
#include "logformats/text_encoding.h"

namespace logformats {

bool isValidUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int n;
    unsigned min;
    unsigned v;
    if ((c & 0xE0) == 0xC0) n = 1, min = 0x80, v = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, min = 0x800, v = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, min = 0x10000, v = c & 0x07;
    else return false;
    // The lead byte and all n continuation bytes must fit before the end.
    if (end - p <= n) return false;
    for (int i = 1; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      v = (v << 6) | (p[i] & 0x3F);
    }
    // The smallest-value check refuses overlong forms, e.g. C0 80 decodes to 0, below 0x80.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    p += n + 1;
  }
  return true;
}

}  // namespace logformats
