/*
 * Decides whether the machine can run conversions by checking, in order, the server's installation
 * folder, a log folder and the convlog program. It stops at the first one missing, with a warning
 * text; for the first two, that text ends with a note on the registry value involved. The convlog
 * path is filled in early, even on a machine that is not ready, so its version can be asked for
 * separately. takeVersion then stores that version and derives the convlog kind through
 * convKindFor. The other helpers choose the folder that should hold convlog and build the status
 * line and box title.
 */
#include "converter/environment_check.h"

#include "common/file_checks.h"
#include "converter/machine_registry.h"
#include "converter/version_check.h"

#include <QFileInfo>

namespace conv {

int convKindFor(double convlogVersion, int iisMajor) {
  // Example: version 4.5 gives 1. Version 4.0 on server 5 gives 0, because a known version not
  // above 4 decides. An unknown version (0) gives 1 on server 4 and 0 on server 3.
  return convlogVersion > 4 || (convlogVersion == 0 && iisMajor > 3) ? 1 : 0;
}

EnvCheck checkEnvironment(const IisEnv& env, const QString& logBoxText, const QString& convlogDir) {
  EnvCheck c;
  // convlog's version is worth asking for also on a machine that is not ready yet: it
  // decides the conversion types offered while the user completes the settings.
  const QString exe = convlogDir + QStringLiteral("/convlog");
  if (!convlogDir.isEmpty() && QFileInfo(exe).isFile()) c.convlogPath = exe;  // quietly: no box yet
  // The version starts as 0, unknown, so until convlog answers, the kind rests on the server's
  // major version alone.
  takeVersion(c, 0, env.IisMajor);
  if (env.IisInstallDir.isEmpty()) {
    c.warning = QStringLiteral(
        "このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。\r\n"
        "ﾌﾟﾛｸﾞﾗﾑを常駐させての自動処理はできません。\r\n"
        "IIS(PWS)ｲﾝｽﾄｰﾙﾏｼﾝにｲﾝｽﾄｰﾙし直して下さい。\r\n\r\n") +
        machineRegistryNote(iisParametersKey(), QStringLiteral("InstallPath"));
    return c;
  }
  // A folder typed in the window's own log box also counts, so a server with no log setting still
  // passes when the user has given a folder.
  if (env.IisLogDir.isEmpty() && logBoxText.isEmpty()) {
    c.warning = QStringLiteral(
        "このPCにはIIS(PWS)のﾛｸﾞ設定がありません。\r\n"
        "ﾌﾟﾛｸﾞﾗﾑを常駐させての自動処理はできません。\r\n"
        "IIS(PWS)のﾛｸﾞ設定を行って下さい。\r\n\r\n") +
        machineRegistryNote(iisParametersKey(), QStringLiteral("LogFileDirectory"));
    return c;
  }
  if (!FileExists(exe)) {
    c.warning = QStringLiteral("このPCには convlog が見つかりません\r\n正しい場所を指定して下さい。");
    return c;
  }
  c.ready = true;
  c.convlogPath = exe;
  return c;
}

void takeVersion(EnvCheck& c, double convlogVersion, int iisMajor) {
  c.convlogVersion = convlogVersion;
  c.convKind = convKindFor(convlogVersion, iisMajor);
}

void useSystemConvlogWhenMissing(ConvSettings& s, const IisEnv& env, const QString& systemDir) {
  // Only servers newer than version 3 are switched; exeloctp 1 makes convlogDirInUse return
  // `systemDir` from then on.
  if (env.IisMajor > 3 && !FileExists(env.IisInstallDir + QStringLiteral("/convlog"))) {
    s.exeloctp = 1;
    s.exelocate = systemDir;
  }
}

QString convlogDirInUse(const ConvSettings& s, const IisEnv& env) {
  return s.exeloctp != 0 ? s.exelocate : env.IisInstallDir;
}

QString versionStatusText(int iisMajor, double convlogVersion) {
  return QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 ： IIS Ver.") + QString::number(iisMajor) +
         QStringLiteral(" / convlog Ver.") + versionNumberText(convlogVersion);
}

QString envWarningTitle() { return QStringLiteral("環境警告"); }

}  // namespace conv
