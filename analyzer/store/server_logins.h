#pragma once
// The servers the analyzer connects to: the last five kept in the settings (URL, database,
// user and whether the password is kept in the keyring, never the password itself), the
// check of a server URL before anything is sent, and what a login finds on its server.

#include "platform/db/engine.h"
#include "platform/system/background_task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class SettingsStore;

struct RecentServer {
  QString url;
  QString database;
  QString user;
  bool rememberPassword = false;
  bool operator==(const RecentServer&) const = default;
};

constexpr int kRecentServers = 5;

// `list` with `used` first: an entry of the same URL moves up (taking `used`'s database,
// user and choice), the oldest make room. Entries that leave the list, or whose login
// changed, go to `dropped` when given.
QList<RecentServer> WithRecentServer(QList<RecentServer> list, const RecentServer& used,
                                     QList<RecentServer>* dropped = nullptr);
// The stored list, newest first; empty entries are passed over.
QList<RecentServer> ReadRecentServers(const SettingsStore& store);
// Writes every entry of the list, clearing those past it; false when the settings file
// could not be written.
bool WriteRecentServers(SettingsStore& store, const QList<RecentServer>& list);

// The URL as kept and compared: without blanks around it or a slash at its end.
QString NormalServerUrl(const QString& url);
// What is wrong with a server URL for the user, nullopt when it can be tried. Never
// repeats a user name or password written into it.
std::optional<QString> ServerUrlProblem(const QString& url);

// What a login finds on its server.
struct ServerFound {
  QString version;
  qint64 rows = 0;
  QDateTime first, last;  // 接続日時 of the first and last row; invalid without rows
  bool readOnly = false;  // the login may only read: imports are refused
};
// Connects and reads the table WWW: the server's version, its rows, the first and last
// 接続日時, whether the login may only read. Throws db::DbError with a text for the user,
// also when WWW is missing or not this program's. A stop breaks it off
// (db::engine_code::Interrupted).
ServerFound CheckServer(const db::ServerLogin& login, sys::BackgroundTask::Stop& stop);
// What was found, in lines for the user; "ﾃﾞｰﾀなし" for the period of an empty table.
QString FoundText(const ServerFound& found);
