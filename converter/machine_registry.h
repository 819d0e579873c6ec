#pragma once
// The machine-wide registry, read only: an INI file that the server's administrator (or
// the install) writes. A registry key path is a group path, "\" standing for "/".

#include <QString>

namespace conv {

// $TAVRIN_MACHINE_REGISTRY when set, else /etc/xdg/Tavrin/machine-registry.ini.
QString machineRegistryPath();

// For a warning about a value that the converter did not find: the file it looked in and
// why it found nothing there (no file, not readable, or no `valueName` under `keyPath`),
// then how another file is named: two lines, "\r\n" between them.
QString machineRegistryNote(const QString& keyPath, const QString& valueName);

// A value under `keyPath` ("SYSTEM\CurrentControlSet\..."): its text as written, a number
// as its decimal digits; "" for a missing file, key or value.
QString ReadRegValue(const QString& keyPath, const QString& valueName);

}  // namespace conv
