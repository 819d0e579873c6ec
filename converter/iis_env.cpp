/*
 * Reads the web server's version, install folder and log folder from the machine registry file,
 * and takes the Windows folder from the environment. Any "%SystemRoot%" in the read paths is
 * replaced by that folder.
 */
#include "converter/iis_env.h"

#include "common/file_checks.h"
#include "common/text_utils.h"
#include "converter/machine_registry.h"

namespace conv {

QString iisParametersKey() { return QStringLiteral("SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters"); }

QString windowsFolder() {
  QString dir = qEnvironmentVariable("SystemRoot");
  // An unset SystemRoot gives "/", which the loop below chops to "". "C:/Windows/" becomes
  // "C:/Windows".
  if (dir.isEmpty()) dir = QStringLiteral("/");
  while (dir.endsWith(u'/')) dir.chop(1);
  return dir;
}

IisEnv readIisEnv(const QString& windowsDir) {
  const QString key = iisParametersKey();
  const QString root = QStringLiteral("%SystemRoot%");
  IisEnv env;
  bool ok = false;
  const int major = ReadRegValue(key, QStringLiteral("MajorVersion")).trimmed().toInt(&ok);
  // A missing or non-numeric version reads as 0.
  env.IisMajor = ok ? major : 0;
  // With windowsDir "", "%SystemRoot%/System32/inetsrv" becomes "/System32/inetsrv".
  env.IisInstallDir = ReplaceAll(ReadRegValue(key, QStringLiteral("InstallPath")), root, windowsDir);
  env.IisLogDir = ReplaceAll(ReadRegValue(key, QStringLiteral("LogFileDirectory")), root, windowsDir);
  // The site folder is used only for a version above 3 with a known log folder, and only when
  // CanWriteDir accepts its W3SVC1 subfolder.
  if (env.IisMajor > 3 && !env.IisLogDir.isEmpty() && CanWriteDir(env.IisLogDir + QStringLiteral("/W3SVC1/")))
    env.IisLogDir += QStringLiteral("/W3SVC1");
  return env;
}

}  // namespace conv
