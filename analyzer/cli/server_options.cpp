/*
 * Holds the server options shared by several commands. ServerArgs supplies their table rows,
 * ServerGiven tests for --server, and ReadServerLogin fills a ServerLogin from the parsed line.
 * ReadServerLogin takes the password from --password-file, else TAVRIN_SERVER_PASSWORD, else a
 * terminal prompt when a user is named. ConnectForReading connects and throws unless the WWW table
 * is there with this program's columns.
 */
#include "analyzer/cli/server_options.h"

#include "analyzer/store/log_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// Asks on the terminal without showing what is typed; nullopt without a terminal.
std::optional<QString> askPassword(const QString& prompt) {
  // The prompt goes through /dev/tty rather than the standard streams, so it still works when they
  // are redirected; with no terminal the result is nullopt.
  std::FILE* tty = std::fopen("/dev/tty", "r+");
  if (!tty) return std::nullopt;
  const int fd = fileno(tty);
  termios old {};
  // Echo is turned off only if the terminal settings could be read, and the old settings are
  // restored right after the line is read.
  const bool quiet = tcgetattr(fd, &old) == 0;
  if (quiet) {
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(fd, TCSAFLUSH, &silent);
  }
  std::fputs(prompt.toLocal8Bit().constData(), tty);
  std::fflush(tty);
  char* line = nullptr;
  std::size_t size = 0;
  const bool read = ::getline(&line, &size, tty) >= 0;
  if (quiet) tcsetattr(fd, TCSAFLUSH, &old);
  // The user's Enter was not echoed, so a line break is written to keep later output on a fresh
  // line.
  std::fputs("\n", tty);
  std::fclose(tty);
  const QString typed = read ? QString::fromLocal8Bit(line) : QString();
  if (line) {
    explicit_bzero(line, size);  // the password stays in memory no longer than needed
    std::free(line);
  }
  // End of input or a read error gives nullopt, so no password is set.
  if (!read) return std::nullopt;
  QString text = typed;
  while (text.endsWith(u'\n') || text.endsWith(u'\r')) text.chop(1);
  return text;
}

}  // namespace

QList<cli::Arg> ServerArgs() {
  using namespace cli;
  return {
      optionArg({"server"}, QStringLiteral("URL"),
                QStringLiteral("a ClickHouse server or cluster instead of a file: its HTTP interface, such as "
                               "http://127.0.0.1:18123 or https://logs.example:8443 (certificates are verified)"),
                QStringLiteral("a URL")),
      optionArg({"database"}, QStringLiteral("NAME"), QStringLiteral("the database on the server (default tavrin)")),
      optionArg({"user"}, QStringLiteral("NAME"),
                QStringLiteral("the server's user (default: its default user); the password comes from "
                               "TAVRIN_SERVER_PASSWORD, --password-file or is asked for on the terminal")),
      optionArg({"password-file"}, QStringLiteral("FILE"),
                QStringLiteral("a file holding the password on its first line, readable by its owner only")),
      optionArg({"ca-file"}, QStringLiteral("FILE"),
                QStringLiteral("PEM certificates to trust for https besides the system's")),
  };
}

bool ServerGiven(const cli::Invocation& line) { return line.isSet(QStringLiteral("server")); }

// The file beats the environment. A variable that is set but empty still counts, because isNull
// and not isEmpty is tested. The prompt is used only when --user was given and nothing else
// supplied a password; otherwise login.password is left untouched.
std::optional<QString> ReadServerLogin(const cli::Invocation& line, db::ServerLogin& login) {
  login.url = line.value(QStringLiteral("server"));
  login.database = line.value(QStringLiteral("database"), QStringLiteral("tavrin"));
  login.user = line.value(QStringLiteral("user"));
  login.caFile = line.value(QStringLiteral("ca-file"));
  // A URL carrying credentials or a ?/# part is refused before any password source is looked at.
  if (db::ServerDatabase::urlCarriesSecrets(login.url))
    return QStringLiteral("--server takes no user, password or ?/# part; give --user and the password apart");
  const QByteArray fromEnvironment = qgetenv("TAVRIN_SERVER_PASSWORD");
  if (line.isSet(QStringLiteral("password-file"))) {
    const QString path = line.value(QStringLiteral("password-file"));
    const QFileInfo info(path);
    if (!info.isFile()) return path + QStringLiteral(": no such file");
    // Any group or other read or write bit rejects the file: mode 0640 fails, 0600 passes.
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    if (QFile::permissions(path) & others)
      return path + QStringLiteral(": others can read or change it; make it readable by its owner only (chmod 600)");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return path + QStringLiteral(": ") + file.errorString();
    // Only the first line is used, with its trailing CR and LF removed.
    QString first = QString::fromUtf8(file.readLine());
    while (first.endsWith(u'\n') || first.endsWith(u'\r')) first.chop(1);
    login.password = first;
  } else if (!fromEnvironment.isNull()) {
    login.password = QString::fromUtf8(fromEnvironment);
  } else if (!login.user.isEmpty()) {
    if (const auto typed = askPassword(QStringLiteral("Password for %1: ").arg(login.user))) login.password = *typed;
  }
  return std::nullopt;
}

// Failures are thrown as DbError rather than returned, so callers handle them in their usual
// database-error catch.
std::unique_ptr<db::ServerDatabase> ConnectForReading(const db::ServerLogin& login) {
  auto server = db::ServerDatabase::connect(login);
  if (!server->tableNames().contains(store::kTable))
    throw db::DbError(server->shownName() + QStringLiteral(" にはﾃｰﾌﾞﾙ WWW がありません。"));
  if (const QString missing = MissingLogColumn(*server); !missing.isEmpty())
    throw db::DbError(server->shownName() + QStringLiteral(" のﾃｰﾌﾞﾙ WWW にはこのﾌﾟﾛｸﾞﾗﾑの列 ") + missing +
                      QStringLiteral(" がありません。"));
  return server;
}
