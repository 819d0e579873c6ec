/*
 * Builds texts and argument lists for the ping window without side effects. It supplies a caption
 * and prompt per mode, the address check that PlanPing applies before anything runs, and the
 * proposed output name. It also builds a cmd-style command line that is only shown as a tooltip,
 * and the ProgramCall lists that StartPing actually starts.
 */
#include "analyzer/tools/ping_command.h"

namespace {

// Characters a shell would act on, and path separators: none of them can be part of a
// host name or an address.
const QString kRefused = QStringLiteral(";&|<>()$`\\\"'*?[]{}!~#/");

}  // namespace

QString PingCaption(PingMode mode) {
  return mode == PingMode::Ping ? QStringLiteral("Ping指定ｱﾄﾞﾚｽ") : QStringLiteral("Tracert指定ｱﾄﾞﾚｽ");
}

QString PingPrompt() {
  return QStringLiteral("調査するIPｱﾄﾞﾚｽまたはﾄﾞﾒｲﾝ名を指定してください。\n空白はｷｬﾝｾﾙとなります。");
}

QString PingAddressProblem(const QString& address) {
  // A leading "-", as in "-f", would be read by ping or traceroute as an option rather than as the
  // host.
  if (address.startsWith(u'-')) return QStringLiteral("ｱﾄﾞﾚｽの先頭に「-」は使えません。");
  for (const QChar c : address) {
    if (c.isSpace()) return QStringLiteral("ｱﾄﾞﾚｽに空白は使えません。");
    // Format characters, such as zero-width marks, are refused along with control characters.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
      return QStringLiteral("ｱﾄﾞﾚｽに制御文字は使えません。");
    if (kRefused.contains(c)) return QStringLiteral("ｱﾄﾞﾚｽに「") + c + QStringLiteral("」は使えません。");
  }
  return {};
}

QString PingOutputName(PingMode mode, const QString& address, const QString& tempDir) {
  QString name = address;
  name.remove(u'.');
  return tempDir + (mode == PingMode::Ping ? QStringLiteral("Pg") : QStringLiteral("Tr")) + name +
         QStringLiteral(".txt");
}

QString PingDialogFilter() { return QStringLiteral("ﾃｷｽﾄ形式 (*.txt)|*.txt|全ての形式 (*.*)|*.*"); }

QString PingCommandText(PingMode mode, bool resolve, const QString& address, const QString& outputPath,
                        const QString& osFamily) {
  QString program = QStringLiteral("tracert.exe");
  // `resolve` matters only in ping mode: "-a" is added when it is set.
  if (mode == PingMode::Ping) program = resolve ? QStringLiteral("ping.exe -a") : QStringLiteral("ping.exe");
  const QString interpreter =
      osFamily == QLatin1String("Windows9x") ? QStringLiteral("command.com") : QStringLiteral("cmd.exe");
  if (!outputPath.isEmpty())
    return interpreter + QStringLiteral(" /C ") + program + u' ' + address + QStringLiteral(" > ") + outputPath;
  return interpreter + QStringLiteral(" /K ") + program + u' ' + address;
}

ProgramCall PingProgramCall(PingMode mode, bool resolve, const QString& address) {
  if (mode == PingMode::Trace) return {QStringLiteral("traceroute"), {address}};
  // "-c 4" ends ping after four requests, and "-n" is added only when names are not to be
  // resolved.
  QStringList args{QStringLiteral("-c"), QStringLiteral("4")};
  if (!resolve) args << QStringLiteral("-n");
  args << address;
  return {QStringLiteral("ping"), args};
}

ProgramCall PingConsoleCall(PingMode mode, bool resolve, const QString& address) {
  const ProgramCall call = PingProgramCall(mode, resolve, address);
  // The fixed words before the address are plain options; only "$1" is the user's.
  QStringList words{call.program};
  // Every argument except the last (the address) goes into the script. For example, ping without
  // resolving gives the script ping -c 4 -n "$1"; exec "${SHELL:-sh}". Here "sh" becomes $0 and
  // the address becomes $1.
  words << call.arguments.mid(0, call.arguments.size() - 1);
  const QString script = words.join(u' ') + QStringLiteral(" \"$1\"; exec \"${SHELL:-sh}\"");
  return {PingTerminalProgram(),
          {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), address}};
}

QString PingTerminalProgram() { return QStringLiteral("x-terminal-emulator"); }
