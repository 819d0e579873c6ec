#include "analyzer/browse/panel_flow.h"

#include <gtest/gtest.h>

namespace {

// The list window's panel: a side box, six buttons, then a label and box, a button, and
// a label with a box that takes the rest of its line.
QList<PanelItem> listPanel() {
  QList<PanelItem> items;
  PanelItem side;
  side.size = {150, 50};
  side.side = true;
  items << side;
  for (int i = 0; i < 6; ++i) {
    PanelItem b;
    b.size = {70, 22};
    items << b;
  }
  PanelItem label;
  label.size = {60, 20};
  label.newLine = true;
  label.keepWithNext = true;
  PanelItem box;
  box.size = {100, 22};
  PanelItem button;
  button.size = {70, 22};
  PanelItem label2 = label;
  label2.newLine = false;
  PanelItem rest;
  rest.size = {200, 22};
  rest.minWidth = 120;
  rest.expand = true;
  items << label << box << button << label2 << rest;
  return items;
}

constexpr int kH = 4;
constexpr int kV = 2;

}  // namespace

TEST(PanelFlow, WideTwoLinesBesideTheSideBox) {
  const QList<PanelItem> items = listPanel();
  const int wide = PanelNaturalWidth(items, kH);
  EXPECT_EQ(wide, 150 + kH + 60 + 100 + 70 + 60 + 200 + 4 * kH);  // the URL line is the longer
  const PanelPlacement p = PlacePanel(items, 1200, kH, kV);
  EXPECT_EQ(p.rects[0], QRect(0, 0, 150, 50));
  EXPECT_EQ(p.rects[1].topLeft(), QPoint(154, 0));
  EXPECT_EQ(p.rects[6].top(), 0);             // every button on the first line
  EXPECT_EQ(p.rects[7].left(), 154);  // the URL line below them
  EXPECT_EQ(p.rects[8].top(), 24);
  EXPECT_EQ(p.rects[11].right(), 1199);  // the last box takes the rest of its line
  EXPECT_EQ(p.height, 50);
}

TEST(PanelFlow, NarrowWidthsWrapWithoutCuttingOrOverlapping) {
  const QList<PanelItem> items = listPanel();
  const int least = PanelLeastWidth(items, kH);
  EXPECT_EQ(least, 60 + kH + 120);  // the last label with its box at its least width
  int lastHeight = 0;
  for (int width = 1200; width >= least; width -= 7) {
    SCOPED_TRACE(width);
    const PanelPlacement p = PlacePanel(items, width, kH, kV);
    for (int i = 0; i < items.size(); ++i) {
      const QRect r = p.rects[i];
      EXPECT_GE(r.left(), 0);
      EXPECT_LE(r.right(), width - 1);
      EXPECT_LE(r.bottom(), p.height - 1);
      if (items[i].expand) {
        EXPECT_GE(r.width(), items[i].minWidth);
      } else {
        EXPECT_EQ(r.size(), items[i].size);
      }
      for (int j = 0; j < i; ++j) EXPECT_FALSE(r.intersects(p.rects[j])) << i << " over " << j;
    }
    // A label stays on the line of its box.
    EXPECT_EQ(p.rects[7].center().y(), p.rects[8].center().y());
    EXPECT_EQ(p.rects[10].center().y(), p.rects[11].center().y());
    EXPECT_GE(p.height, lastHeight);  // narrower never gets shorter
    lastHeight = p.height;
  }
}

TEST(PanelFlow, SideBoxGoesAboveWhenTheLinesWouldBeCut) {
  const QList<PanelItem> items = listPanel();
  // Beside the box the lines need room for their widest group.
  const int least = PanelLeastWidth(items, kH);
  PanelPlacement p = PlacePanel(items, 150 + kH + least, kH, kV);
  EXPECT_EQ(p.rects[1].left(), 154);
  p = PlacePanel(items, 150 + kH + least - 1, kH, kV);
  EXPECT_EQ(p.rects[1].topLeft(), QPoint(0, 52));
  // The box that takes the rest goes down to its least width alone on a line, no further.
  p = PlacePanel(items, 190, kH, kV);
  EXPECT_EQ(p.rects[11].width(), 190 - 60 - kH);
  p = PlacePanel(items, 150, kH, kV);
  EXPECT_EQ(p.rects[11].width(), 120);
}
