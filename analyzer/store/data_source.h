#pragma once
// Where the current data lives: a database file, or a database on a server. Every window
// and worker that reads the current data opens it through here, each with a connection
// of its own, so none of them needs to know which it is.

#include "analyzer/store/session.h"
#include "platform/db/engine.h"

#include <QString>
#include <memory>
#include <optional>

struct DataSource {
  QString path;  // the database file, when there is no server
  std::optional<db::ServerLogin> server;

  bool onServer() const { return server.has_value(); }
  // A connection for reading; throws db::DbError with a text for the user.
  std::unique_ptr<db::Database> openForReading() const;
  // The data as the status bar and titles name it: the file, or the server and database.
  QString shownName() const;
};

// The current data of the session.
DataSource CurrentData(const Session& session);
