#include "converter/machine_registry.h"

#include <QSettings>

namespace conv {

QString machineRegistryPath() {
  const QString set = qEnvironmentVariable("TAVRIN_MACHINE_REGISTRY");
  return set.isEmpty() ? QStringLiteral("/etc/xdg/Tavrin/machine-registry.ini") : set;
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
