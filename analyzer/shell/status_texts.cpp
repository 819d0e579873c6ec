#include "analyzer/shell/status_texts.h"

#include <cmath>

QString MainCaption(bool withData) {
  return withData ? QStringLiteral("Tavrin:") : QStringLiteral("Tavrin");
}

QString DesignedStatusText() { return QStringLiteral("ｽﾃｰﾀｽ"); }

QString SizeText(qint64 bytes) {
  if (bytes < 0) bytes = 0;
  if (bytes < 1024 * 1024) return QString::number(bytes / 1024) + u'K';
  const double mb = std::round(double(bytes) / (1024.0 * 1024.0) * 10.0) / 10.0;
  return QString::number(mb, 'f', 1) + u'M';
}

QString SaveFileText(const QString& fileName, qint64 bytes) {
  return QStringLiteral("保存ﾌｧｲﾙ名：") + fileName + QStringLiteral("（") + SizeText(bytes) +
         QStringLiteral("ﾊﾞｲﾄ）");
}

QString NoSaveFileText() { return QStringLiteral("保存ﾌｧｲﾙ名：*****"); }
