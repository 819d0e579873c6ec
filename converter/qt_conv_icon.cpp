#include "converter/qt_conv_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace conv {
namespace {

// A log sheet with an arrow: the converter's one job. Drawn, so that it is sharp at
// every size the tray asks for.
QPixmap drawIcon(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 32.0;
  p.scale(s, s);
  p.setPen(QPen(QColor(0x1f, 0x3f, 0x8f), 1.5));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4, 2, 17, 23));
  p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
  for (int y = 8; y <= 20; y += 4) p.drawLine(QPointF(7, y), QPointF(18, y));
  QPainterPath arrow;
  arrow.moveTo(14, 20);
  arrow.lineTo(22, 20);
  arrow.lineTo(22, 15);
  arrow.lineTo(30, 23.5);
  arrow.lineTo(22, 32);
  arrow.lineTo(22, 27);
  arrow.lineTo(14, 27);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(QColor(0x20, 0x90, 0x30));
  p.drawPath(arrow);
  return pm;
}

}  // namespace

QIcon convIcon() {
  static const QIcon icon = [] {
    QIcon i;
    for (int size : {16, 22, 24, 32, 48, 64}) i.addPixmap(drawIcon(size));
    return i;
  }();
  return icon;
}

}  // namespace conv
