#include "converter/environment_check.h"

#include "common/file_checks.h"
#include "converter/machine_registry.h"
#include "converter/version_check.h"

namespace conv {

int convKindFor(double convlogVersion, int iisMajor) {
  return convlogVersion > 4 || (convlogVersion == 0 && iisMajor > 3) ? 1 : 0;
}

EnvCheck checkEnvironment(const IisEnv& env, const QString& logBoxText, const QString& convlogDir,
                          const std::function<double(const QString&)>& verchk) {
  EnvCheck c;
  if (env.IisInstallDir.isEmpty()) {
    c.warning = QStringLiteral(
        "このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。\r\n"
        "ﾌﾟﾛｸﾞﾗﾑを常駐させての自動処理はできません。\r\n"
        "IIS(PWS)ｲﾝｽﾄｰﾙﾏｼﾝにｲﾝｽﾄｰﾙし直して下さい。\r\n\r\n") +
        machineRegistryNote(iisParametersKey(), QStringLiteral("InstallPath"));
    return c;
  }
  if (env.IisLogDir.isEmpty() && logBoxText.isEmpty()) {
    c.warning = QStringLiteral(
        "このPCにはIIS(PWS)のﾛｸﾞ設定がありません。\r\n"
        "ﾌﾟﾛｸﾞﾗﾑを常駐させての自動処理はできません。\r\n"
        "IIS(PWS)のﾛｸﾞ設定を行って下さい。\r\n\r\n") +
        machineRegistryNote(iisParametersKey(), QStringLiteral("LogFileDirectory"));
    return c;
  }
  const QString exe = convlogDir + QStringLiteral("/convlog");
  if (!FileExists(exe)) {
    c.warning = QStringLiteral("このPCには convlog.exe が見つかりません\r\n正しい場所を指定して下さい。");
    return c;
  }
  c.ready = true;
  c.convlogVersion = verchk(exe);
  c.convKind = convKindFor(c.convlogVersion, env.IisMajor);
  return c;
}

void useSystemConvlogWhenMissing(ConvSettings& s, const IisEnv& env, const QString& systemDir) {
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
         QStringLiteral(" / convlog.exe Ver.") + versionNumberText(convlogVersion);
}

QString envWarningTitle() { return QStringLiteral("環境警告"); }

}  // namespace conv
