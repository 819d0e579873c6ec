#include "converter/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace conv {

QString autostartPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/Pellimor.desktop");
}

QString desktopExecArgument(const QString& program) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool quote = program.isEmpty();
  for (QChar c : program)
    if (reserved.contains(c)) quote = true;
  QString arg;
  if (!quote) {
    arg = program;
  } else {
    arg = u'"';
    for (QChar c : program) {
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') arg += u'\\';
      arg += c;
    }
    arg += u'"';
  }
  // The entry's string rules come on top: a backslash is written twice, and "%" is
  // the field-code sign.
  arg.replace(u'\\', QStringLiteral("\\\\"));
  arg.replace(u'%', QStringLiteral("%%"));
  return arg;
}

namespace {

// A value of the entry's string type: backslash and control characters escaped, nothing
// quoted (TryExec takes the path as it is, unlike Exec).
QString desktopStringValue(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else if (c == u'\r') out += QStringLiteral("\\r");
    else out += c;
  }
  return out;
}

bool fail(QString* why, const QString& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool SetAutoStart(const QString& program, QString* why) {
  const QString path = autostartPath();
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return fail(why, QStringLiteral("フォルダを作成できません：") + folder);
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return fail(why, f.errorString());
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Tavrin Convert\n"
                           "Comment=ｱｸｾｽﾛｸﾞ自動ｺﾝﾊﾞｰﾄﾂｰﾙ\n"
                           "TryExec=") +
                       desktopStringValue(program) + QStringLiteral("\nExec=") +
                       desktopExecArgument(program) +
                       QStringLiteral(
                           "\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
  f.write(text.toUtf8());
  if (!f.commit()) return fail(why, f.errorString());
  return true;
}

bool ClearAutoStart(QString* why) {
  QFile f(autostartPath());
  if (!f.exists() || f.remove()) return true;
  return fail(why, f.errorString());
}

QString autoStartFailureText(bool writing, const QString& why) {
  return (writing ? QStringLiteral("自動起動の設定を書き込めませんでした。")
                  : QStringLiteral("自動起動の設定を削除できませんでした。")) +
         QStringLiteral("\r\n") + autostartPath() + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why);
}

}  // namespace conv
