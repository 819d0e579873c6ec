/*
 * Locates the machine registry INI file, reads single values from it, and words the warning shown
 * when a value is absent. The file is reopened on every read, so a changed environment variable or
 * file takes effect on the next call.
 */
#include "converter/machine_registry.h"

#include <QFileInfo>
#include <QSettings>

namespace conv {

QString machineRegistryPath() {
  const QString set = qEnvironmentVariable("TAVRIN_MACHINE_REGISTRY");
  return set.isEmpty() ? QStringLiteral("/etc/xdg/Tavrin/machine-registry.ini") : set;
}

QString machineRegistryNote(const QString& keyPath, const QString& valueName) {
  const QString path = machineRegistryPath();
  const QFileInfo file(path);
  QString why;
  // The order of checks decides the reason: a missing path first, then a path that is not a
  // readable file, and only then a missing value.
  if (!file.exists())
    why = QStringLiteral(" が見つかりません。");
  else if (!file.isFile() || !file.isReadable())
    why = QStringLiteral(" を読めません。");
  else
    why = QStringLiteral(" に ") + QString(keyPath).replace(u'\\', u'/') + u'/' + valueName +
          QStringLiteral(" がありません。");
  // An empty variable counts as unset, as it does in machineRegistryPath.
  const QString how = qEnvironmentVariableIsEmpty("TAVRIN_MACHINE_REGISTRY")
                          ? QStringLiteral("別のﾌｧｲﾙは環境変数 TAVRIN_MACHINE_REGISTRY で指定できます。")
                          : QStringLiteral("（環境変数 TAVRIN_MACHINE_REGISTRY が指すﾌｧｲﾙです）");
  return QStringLiteral("ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ ") + path + why + QStringLiteral("\r\n") + how;
}

QString ReadRegValue(const QString& keyPath, const QString& valueName) {
  QSettings reg(machineRegistryPath(), QSettings::IniFormat);
  QString group = keyPath;
  group.replace(u'\\', u'/');
  const QVariant v = reg.value(group + u'/' + valueName);
  // A value that INI reads as a list (it held a bare comma) is not a text value.
  if (!v.isValid() || v.typeId() == QMetaType::QStringList) return {};
  return v.toString();
}

}  // namespace conv
