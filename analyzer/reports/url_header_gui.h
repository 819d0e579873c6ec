#pragma once
// The column headings of a grid whose columns from one on are URLs: a URL too long for
// its column keeps its start and its last part ("/_vti…/owssvr.dll"), and the whole URL
// is the heading's tool tip.

#include <QFontMetrics>
#include <QHeaderView>

class UrlHeaderView : public QHeaderView {
  Q_OBJECT
 public:
  // Columns from `firstUrl` on hold URLs.
  explicit UrlHeaderView(int firstUrl, QWidget* parent = nullptr);

  bool isUrl(int logicalIndex) const { return logicalIndex >= firstUrl_; }
  // The whole heading of a URL column; nothing for the others.
  QString toolTipFor(int logicalIndex) const;
  // What heading `logicalIndex` shows at its present width.
  QString shownText(int logicalIndex) const;
  // The width that shows heading `logicalIndex` whole, but at most `limit`.
  int fittingWidth(int logicalIndex, int limit) const;

 protected:
  void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
  bool viewportEvent(QEvent* event) override;

 private:
  int textMargins(int logicalIndex) const;  // what a heading takes besides its text
  QFontMetrics textMetrics() const;  // what heading texts are measured with

  int firstUrl_;
};
