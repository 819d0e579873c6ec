/*
 * A widget drawing a fixed twip layout of captions, a rule and thin vertical bars, with one top
 * value per bar. clear and setTops keep tops_ exactly as long as the bar list. paintEvent converts
 * every twip value to pixels and draws the bars.
 */
#include "analyzer/reports/bar_chart_gui.h"

#include "analyzer/ui/twips.h"

#include <QPainter>

BarChart::BarChart(Layout layout, QWidget* parent) : QWidget(parent), layout_(std::move(layout)) {
  setAutoFillBackground(true);
  clear();
}

void BarChart::clear() {
  tops_.assign(layout_.bars.size(), double(layout_.base));
  update();
}

void BarChart::setTops(const std::vector<double>& tops) {
  tops_ = tops;
  // Short input is padded with the base (no bar) and extra values are dropped; with 3 bars, {100}
  // becomes {100, base, base}.
  tops_.resize(layout_.bars.size(), double(layout_.base));
  update();
}

// Vertical values are converted with the horizontal DPI as well.
int BarChart::px(double twips) const { return twipsToPixels(twips, logicalDpiX()); }

void BarChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int captionHeight = px(layout_.ruleY);
  for (std::size_t i = 0; i < layout_.bars.size(); ++i) {
    const Bar& b = layout_.bars[i];
    if (!b.caption.isEmpty()) {
      p.setPen(b.captionColour);
      // Each caption box spans from the top down to the rule and is centred on the bar's x.
      const QRect box(px(b.x - layout_.captionWidth / 2.0), 0, px(layout_.captionWidth), captionHeight);
      p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, b.caption);
    }
  }
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(px(layout_.ruleFrom), px(layout_.ruleY), px(layout_.ruleTo), px(layout_.ruleY));
  const int base = px(layout_.base);
  for (std::size_t i = 0; i < layout_.bars.size(); ++i) {
    const int top = px(tops_[i]);
    // Y grows downward, so a top at or below the base draws nothing.
    if (top >= base) continue;
    // 3 pixels wide, centred on the bar's x.
    p.fillRect(QRect(px(layout_.bars[i].x) - 1, top, 3, base - top), layout_.bars[i].colour);
  }
}
