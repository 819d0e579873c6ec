#pragma once
// The rules of the ping and route-trace window: the caption of each mode, which
// addresses may run, the proposed output file, the command line as the user knows it
// and the program calls that really run.

#include <QString>
#include <QStringList>

enum class PingMode { Ping, Trace };

// "Ping指定ｱﾄﾞﾚｽ" or "Tracert指定ｱﾄﾞﾚｽ".
QString PingCaption(PingMode mode);
// The window's prompt, two lines.
QString PingPrompt();

// Why the address may not run, or "" when it may. The address goes to the program as one
// argument, so it may not look like an option ("-..."), nor hold a blank, a control
// character, a path separator or a character a shell would act on.
QString PingAddressProblem(const QString& address);

// `tempDir` + "Pg" or "Tr" + the address without its dots + ".txt".
QString PingOutputName(PingMode mode, const QString& address, const QString& tempDir);
// The save dialog's filter list.
QString PingDialogFilter();

// The command line in its classic form: the interpreter ("command.com" for "Windows9x",
// else "cmd.exe") with "/C ... > output" when `outputPath` is given, else "/K ...".
// Address and path stand unquoted. Shown to the user; never run.
QString PingCommandText(PingMode mode, bool resolve, const QString& address, const QString& outputPath,
                        const QString& osFamily);

struct ProgramCall {
  QString program;
  QStringList arguments;
  bool operator==(const ProgramCall&) const = default;
};

// The program itself: "ping -c 4 [-n] ADDRESS" (ping resolves names unless told "-n"),
// or "traceroute ADDRESS".
ProgramCall PingProgramCall(PingMode mode, bool resolve, const QString& address);
// The terminal window that runs the program and then stays open with a shell. The
// address travels as the script's "$1", never inside the script text.
ProgramCall PingConsoleCall(PingMode mode, bool resolve, const QString& address);
// The terminal program the console call starts.
QString PingTerminalProgram();
