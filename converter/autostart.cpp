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

void SetAutoStart(const QString& program) {
  const QString path = autostartPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return;
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Tavrin Convert\n"
                           "Comment=ｱｸｾｽﾛｸﾞ自動ｺﾝﾊﾞｰﾄﾂｰﾙ\n"
                           "Exec=") +
                       desktopExecArgument(program) +
                       QStringLiteral(
                           "\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
  f.write(text.toUtf8());
  f.commit();
}

void ClearAutoStart() { QFile::remove(autostartPath()); }

}  // namespace conv
