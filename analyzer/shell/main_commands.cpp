#include "analyzer/shell/main_commands.h"

#include "common/file_checks.h"

#include <QProcess>
#include <algorithm>
#include <QSize>

QString ConverterPath(const QString& appDir) { return appDir + QStringLiteral("pellimor"); }

bool ConverterPresent(const QString& appDir) { return FileExists(ConverterPath(appDir)); }

bool StartConverter(const QString& appDir) {
  return QProcess::startDetached(ConverterPath(appDir), {}, appDir);
}

QList<QRect> TileRects(int count, const QRect& area, bool sideBySide) {
  QList<QRect> out;
  if (count <= 0 || area.isEmpty()) return out;
  const int total = sideBySide ? area.width() : area.height();
  const int step = total / count;
  for (int i = 0; i < count; ++i) {
    const int start = i * step;
    const int len = i == count - 1 ? total - start : step;
    out << (sideBySide ? QRect(area.x() + start, area.y(), len, area.height())
                       : QRect(area.x(), area.y() + start, area.width(), len));
  }
  return out;
}

QList<QRect> IconRects(int count, const QRect& area, const QSize& iconSize) {
  QList<QRect> out;
  if (count <= 0 || iconSize.isEmpty()) return out;
  const int perRow = qMax(1, area.width() / iconSize.width());
  for (int i = 0; i < count; ++i) {
    const int row = i / perRow, col = i % perRow;
    out << QRect(area.x() + col * iconSize.width(),
                 area.y() + area.height() - (row + 1) * iconSize.height(), iconSize.width(),
                 iconSize.height());
  }
  return out;
}

QList<QRect> CascadeRects(int count, const QRect& area, int step) {
  QList<QRect> out;
  if (count <= 0) return out;
  step = std::max(1, step);
  const int w = std::max(area.width() - (count - 1) * step, area.width() / 2);
  const int h = std::max(area.height() - (count - 1) * step, area.height() / 2);
  const int fit = std::max(1, std::min(area.width() - w, area.height() - h) / step + 1);
  for (int i = 0; i < count; ++i) {
    const int k = i % fit;
    out << QRect(area.x() + k * step, area.y() + k * step, w, h);
  }
  return out;
}
