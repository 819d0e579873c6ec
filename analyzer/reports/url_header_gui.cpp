#include "analyzer/reports/url_header_gui.h"

#include "analyzer/reports/tally_texts.h"

#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeaderV2>
#include <QToolTip>

#include <algorithm>

UrlHeaderView::UrlHeaderView(int firstUrl, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), firstUrl_(firstUrl) {
  setSectionsClickable(true);
  setHighlightSections(true);
}

QString UrlHeaderView::toolTipFor(int logicalIndex) const {
  if (logicalIndex < 0 || !isUrl(logicalIndex) || !model()) return QString();
  return model()->headerData(logicalIndex, orientation()).toString();
}

int UrlHeaderView::textMargins(int logicalIndex) const {
  int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
  if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
    margins += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
  return margins;
}

QFontMetrics UrlHeaderView::textMetrics() const {
  // Headings of the selected row's columns are drawn bold: measured so, they fit either way.
  QFont bold = font();
  bold.setBold(true);
  return QFontMetrics(bold);
}

QString UrlHeaderView::shownText(int logicalIndex) const {
  const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  if (!isUrl(logicalIndex)) return text;
  const QFontMetrics metrics = textMetrics();
  return ElideUrl(text, sectionSize(logicalIndex) - textMargins(logicalIndex),
                  [&metrics](const QString& s) { return metrics.horizontalAdvance(s); });
}

int UrlHeaderView::fittingWidth(int logicalIndex, int limit) const {
  const QString text = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  const int width =
      std::max(sectionSizeFromContents(logicalIndex).width(),
               textMetrics().horizontalAdvance(text) + textMargins(logicalIndex));
  return std::min(limit, std::max(width, minimumSectionSize()));
}

void UrlHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
  QHeaderView::initStyleOptionForIndex(option, logicalIndex);
  if (!isUrl(logicalIndex)) return;
  option->text = shownText(logicalIndex);
  if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option)) v2->textElideMode = Qt::ElideNone;
}

bool UrlHeaderView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipFor(logicalIndexAt(help->pos()));
    if (!tip.isEmpty()) {
      QToolTip::showText(help->globalPos(), tip, this);
      return true;
    }
  }
  return QHeaderView::viewportEvent(event);
}
