#include "analyzer/shell/status_panel_gui.h"

#include "analyzer/shell/status_elide.h"

#include <QEvent>
#include <QFontMetrics>

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent) {
  setIndent(0);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  refit();
  updateGeometry();
}

int StatusPanel::widthFor(const QString& text) const {
  const QMargins m = contentsMargins();
  return fontMetrics().horizontalAdvance(text) + m.left() + m.right() + 2 * frameWidth();
}

QSize StatusPanel::sizeHint() const { return QSize(widthFor(full_), QLabel::sizeHint().height()); }

QSize StatusPanel::minimumSizeHint() const {
  return QSize(widthFor(QString(QChar(0x2026))), QLabel::minimumSizeHint().height());
}

void StatusPanel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void StatusPanel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) refit();
}

void StatusPanel::refit() {
  const QFontMetrics fm = fontMetrics();
  const int room = contentsRect().width();
  QLabel::setText(ElideStatusText(full_, room, [&fm](const QString& t) { return fm.horizontalAdvance(t); }));
}
