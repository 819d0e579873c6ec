#include "analyzer/shell/status_texts.h"

QString MainCaption(bool withData) {
  return withData ? QStringLiteral("Tavrin:") : QStringLiteral("Tavrin");
}

QString DesignedStatusText() { return QStringLiteral("ｽﾃｰﾀｽ"); }

QString NoSaveFileText() { return QStringLiteral("保存ﾌｧｲﾙ名：*****"); }
