#pragma once
// Where a window's top panel puts its controls at a given width: a side box on the left
// (when there is room beside it), then lines of controls that wrap as the width runs out,
// so that no control is cut off or pushed out of sight in a narrow window.

#include <QList>
#include <QRect>
#include <QSize>

struct PanelItem {
  QSize size;                 // its natural size
  int minWidth = 0;           // expanding items: the least width they can do with
  bool side = false;          // the first item only: a box beside all the lines
  bool newLine = false;       // starts a line of its own
  bool keepWithNext = false;  // wraps together with the item after it (a label and its box)
  bool expand = false;        // takes what is left of its line
};

struct PanelPlacement {
  QList<QRect> rects;  // one per item, in the order given
  int height = 0;
};

PanelPlacement PlacePanel(const QList<PanelItem>& items, int width, int hSpace, int vSpace);

// The width that shows every item without wrapping more than the items ask for.
int PanelNaturalWidth(const QList<PanelItem>& items, int hSpace);
// The least width at which nothing has to be cut: the side box or the widest group of
// items that wrap together, whichever is wider.
int PanelLeastWidth(const QList<PanelItem>& items, int hSpace);
