#include "converter/conf_check.h"

#include "common/file_checks.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "common/text_utils.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace conv {
namespace {

const QString kUnset = QStringLiteral("未設定");

QString withoutSlash(const QString& dir) { return dir.endsWith(u'/') && dir.size() > 1 ? dir.left(dir.size() - 1) : dir; }

// Makes sure a file can be written in `dir` (ending in "/"), creating the folder when
// not; false after reporting a creation that failed.
bool ensureFolder(const QString& dir) {
  if (CanWriteDir(dir)) return true;
  const QString folder = withoutSlash(dir);
  if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0) return true;
  const int err = errno;
  RunErrReport(RunFailure(QStringLiteral("ﾌｫﾙﾀﾞ %1 を作成できません (%2)").arg(folder, QString::fromLocal8Bit(std::strerror(err))),
                          run_error::CannotCreate));
  return false;
}

ConfCheck refuse(ConfCheck c, const QString& title, const QString& text, ConfFocus to) {
  c.ok = false;
  c.title = title;
  c.text = text;
  c.style = ui::MsgStopOk;
  c.moveTo = to;
  return c;
}

}  // namespace

ConfCheck ChkConf(const ConfForm& form, const IisEnv& env, const ConvSettings& current) {
  ConfCheck c;
  ConvSettings& s = c.settings;
  s = current;

  if (form.selectedType < 0) return refuse(c, kUnset, QStringLiteral("ｺﾝﾊﾞｰﾄ内容が未設定です。"), ConfFocus::TypeList);
  s.convtyp = form.selectedType;

  const QString logBox = form.logBox.trimmed();
  // The server's folder is taken only when there is one: an empty one would put the
  // converted files into "/convlog".
  if ((form.logFromIis && env.IisLogDir.isEmpty()) || (!form.logFromIis && logBox.isEmpty()))
    return refuse(c, kUnset, QStringLiteral("ﾛｸﾞﾌｧｲﾙの場所が未設定です。"), ConfFocus::LogOwn);
  if (form.logFromIis) {
    s.logloctp = 0;
    s.loglocate = env.IisLogDir;
  } else {
    const QString dir = WithSlash(logBox);
    if (!ensureFolder(dir)) return c;
    s.logloctp = 1;
    s.loglocate = withoutSlash(dir);
  }

  const QString outBox = form.outBox.trimmed();
  if ((form.outBelowLog && env.IisLogDir.isEmpty() && logBox.isEmpty()) || (!form.outBelowLog && outBox.isEmpty()))
    return refuse(c, kUnset, QStringLiteral("ｺﾝﾊﾞｰﾄ出力先が未設定です。"), ConfFocus::OutOwn);
  if (form.outBelowLog) {
    s.convloctp = 0;
    s.convlocate = s.loglocate + QStringLiteral("/convlog");
    if (!ensureFolder(s.convlocate + u'/')) return c;
  } else {
    const QString dir = WithSlash(outBox);
    if (!ensureFolder(dir)) return c;
    s.convloctp = 1;
    s.convlocate = withoutSlash(dir);
  }

  const QString exeBox = form.exeBox.trimmed();
  if ((form.exeFromIis && env.IisInstallDir.isEmpty()) || (!form.exeFromIis && exeBox.isEmpty()))
    return refuse(c, kUnset, QStringLiteral("convlog の場所が未設定です。"), ConfFocus::ExeOwn);
  const QString notFoundTitle = QStringLiteral("convlog 未検出");
  const QString notFound = QStringLiteral("convlog が見つかりません。");
  if (form.exeFromIis) {
    if (!FileExists(env.IisInstallDir + QStringLiteral("/convlog")))
      return refuse(c, notFoundTitle, notFound, ConfFocus::ExeOwn);
    s.exeloctp = 0;
    s.exelocate = env.IisInstallDir;
  } else {
    const QString dir = WithSlash(exeBox);
    if (!FileExists(dir + QStringLiteral("convlog"))) return refuse(c, notFoundTitle, notFound, ConfFocus::ExeBox);
    s.exeloctp = 1;
    s.exelocate = withoutSlash(dir);
  }

  s.convtimtp = form.dailyRun ? 1 : 0;
  if (const auto t = readTimeText(form.runTimeBox)) s.convtime = *t;
  s.starttp = form.autoStart ? 1 : 0;
  c.ok = true;
  return c;
}

}  // namespace conv
