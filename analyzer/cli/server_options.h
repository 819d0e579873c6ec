#pragma once
// The options that point a command at a server instead of a file, and the login read
// from them. A password never comes from the command line, where other users of the
// machine can read it: it comes from TAVRIN_SERVER_PASSWORD, from a file that only its
// owner can read, or from the terminal.

#include "analyzer/cli/command_line.h"
#include "platform/db/engine.h"

#include <optional>

// --server, --database, --user, --password-file, --ca-file.
QList<cli::Arg> ServerArgs();
bool ServerGiven(const cli::Invocation& line);
// The login of the options; what is wrong with them, or nullopt.
std::optional<QString> ReadServerLogin(const cli::Invocation& line, db::ServerLogin& login);
// The database a server command reads: WWW with this program's columns. Throws DbError.
std::unique_ptr<db::ServerDatabase> ConnectForReading(const db::ServerLogin& login);
