#pragma once
// What the converter learns about the web server at start: its version, where it is
// installed and where it writes its logs.

#include <QString>

namespace conv {

struct IisEnv {
  int IisMajor = 0;       // 0 when it cannot be read
  QString IisInstallDir;  // "" when absent
  QString IisLogDir;      // "" when absent
};

// The key under which the web server keeps its parameters.
QString iisParametersKey();

// The Windows folder stand-in: $SystemRoot when set, else "/"; without a trailing "/"
// (so "/" becomes "" and "%SystemRoot%/LogFiles" reads /LogFiles).
QString windowsFolder();

// Reads the three values, with "%SystemRoot%" replaced by `windowsDir`. For a server
// newer than version 3 the log folder is the first site's folder (+ "/W3SVC1") when a
// file can be created there.
IisEnv readIisEnv(const QString& windowsDir);

}  // namespace conv
