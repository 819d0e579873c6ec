#include "analyzer/store/server_logins.h"

#include "analyzer/store/log_store.h"
#include "common/settings_store.h"
#include "common/text_utils.h"

#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString kSection = QStringLiteral("Servers");

QString key(const char* name, int i) { return QString::fromLatin1(name) + QString::number(i); }

using Stop = sys::BackgroundTask::Stop;

// The longest a server may take to answer the first exchange of a check.
constexpr int kFirstAnswerMs = 15000;

// Connecting cannot be broken off: there is no database yet whose exchanges a stop could
// interrupt, and a server that never answers holds the connect up to its time limit. So a
// first connect, with a short limit, runs on a thread of its own, which a stop leaves
// behind to end by itself soon after. Once the server has answered, the connect that is
// used (with the login's own limit, for long counts) follows at once.
std::unique_ptr<db::ServerDatabase> connectUnlessStopped(db::ServerLogin login, Stop& stop) {
  const int timeoutMs = login.timeoutMs;
  login.timeoutMs = std::min(timeoutMs, kFirstAnswerMs);
  struct Attempt {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::unique_ptr<db::ServerDatabase> server;
    std::exception_ptr error;
  };
  auto a = std::make_shared<Attempt>();
  std::thread([a, login] {
    std::unique_ptr<db::ServerDatabase> server;
    std::exception_ptr error;
    try {
      server = db::ServerDatabase::connect(login);
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(a->m);
    a->server = std::move(server);
    a->error = error;
    a->done = true;
    a->cv.notify_all();
  }).detach();
  std::unique_lock lock(a->m);
  while (!a->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return a->done; }))
    if (stop.requested()) throw db::DbError(QStringLiteral("中断しました。"), db::engine_code::Interrupted);
  if (a->error) std::rethrow_exception(a->error);
  a->server.reset();
  lock.unlock();
  login.timeoutMs = timeoutMs;
  return db::ServerDatabase::connect(login);
}

// A 接続日時 as the server gives it (a date-time, or its text); invalid for NULL and for
// the server's zero date, 1970-01-01 00:00:00 (in the server's zone), which Min and Max
// give over no rows.
QDateTime serverTime(const QVariant& v) {
  const QDateTime t = v.typeId() == QMetaType::QDateTime
                          ? v.toDateTime()
                          : QDateTime::fromString(v.toString().replace(u'T', u' ').left(19),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  return t.isValid() && t.date() > QDate(1970, 1, 1) ? t : QDateTime();
}

}  // namespace

QList<RecentServer> WithRecentServer(QList<RecentServer> list, const RecentServer& used, QList<RecentServer>* dropped) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list[i].url != used.url) continue;
    if (dropped && (list[i].user != used.user || list[i].database != used.database)) *dropped << list[i];
    list.removeAt(i);
    break;
  }
  list.prepend(used);
  while (list.size() > kRecentServers) {
    if (dropped) *dropped << list.last();
    list.removeLast();
  }
  return list;
}

QList<RecentServer> ReadRecentServers(const SettingsStore& store) {
  QList<RecentServer> list;
  for (int i = 0; i < kRecentServers; ++i) {
    RecentServer s;
    s.url = NormalServerUrl(store.text(kSection, key("URL", i)));
    // One kept by an earlier version with a password in it is not offered again.
    if (s.url.isEmpty() || db::ServerDatabase::urlCarriesSecrets(s.url)) continue;
    s.database = store.text(kSection, key("Database", i));
    s.user = store.text(kSection, key("User", i));
    s.rememberPassword = store.text(kSection, key("SavePassword", i)) == u"1";
    list << s;
  }
  return list;
}

bool WriteRecentServers(SettingsStore& store, const QList<RecentServer>& list) {
  // Keys past the list are cleared, so a shorter list never reads back stale entries.
  for (int i = 0; i < kRecentServers; ++i) {
    const RecentServer s = list.value(i);
    store.write(kSection, key("URL", i), s.url);
    store.write(kSection, key("Database", i), s.database);
    store.write(kSection, key("User", i), s.user);
    store.write(kSection, key("SavePassword", i), qint64(s.rememberPassword ? 1 : 0));
  }
  return store.sync();
}

QString NormalServerUrl(const QString& url) {
  QString u = url.trimmed();
  while (u.endsWith(u'/')) u.chop(1);
  return u;
}

std::optional<QString> ServerUrlProblem(const QString& text) {
  const QString url = NormalServerUrl(text);
  if (url.isEmpty()) return QStringLiteral("ｻｰﾊﾞｰの URL を入力してください（例 http://127.0.0.1:8123）。");
  // Checked before the URL is repeated: what stands before an "@" may be a password.
  if (db::ServerDatabase::urlCarriesSecrets(url))
    return QStringLiteral("ｻｰﾊﾞｰの URL にﾕｰｻﾞｰ名やﾊﾟｽﾜｰﾄﾞ、? や # からの指定を書かないでください。ﾕｰｻﾞｰ欄とﾊﾟｽﾜｰﾄﾞ欄に入力してください。");
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || (u.scheme() != u"http" && u.scheme() != u"https") || u.host().isEmpty())
    return QStringLiteral("ｻｰﾊﾞｰの URL %1 が読めません（http:// か https:// で始めてください）。").arg(url);
  return std::nullopt;
}

ServerFound CheckServer(const db::ServerLogin& login, Stop& stop) {
  if (const auto problem = ServerUrlProblem(login.url)) throw db::DbError(*problem);
  auto server = connectUnlessStopped(login, stop);
  const Stop::InterruptScope interruptible(stop, server->interrupter());
  ServerFound found;
  found.version = server->serverVersion();
  found.readOnly = server->readOnly();
  if (!server->tableNames().contains(store::kTable))
    throw db::DbError(QStringLiteral("%1 にはﾃｰﾌﾞﾙ WWW がありません。\n"
                                     "tavrin-cli server-init --server %2 --database %3 で作れます。")
                          .arg(server->shownName(), NormalServerUrl(login.url), login.database));
  if (const QString missing = MissingLogColumn(*server); !missing.isEmpty())
    throw db::DbError(server->shownName() + QStringLiteral(" のﾃｰﾌﾞﾙ WWW にはこのﾌﾟﾛｸﾞﾗﾑの列 ") + missing +
                      QStringLiteral(" がありません。"));
  found.rows = CountLogRows(*server);
  if (found.rows > 0) {
    found.first = serverTime(server->singleValue(QStringLiteral("SELECT Min(接続日時) FROM WWW")));
    found.last = serverTime(server->singleValue(QStringLiteral("SELECT Max(接続日時) FROM WWW")));
    if (!found.last.isValid()) found.first = QDateTime();
  }
  server->close();
  return found;
}

QString FoundText(const ServerFound& found) {
  const auto when = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyy/MM/dd H:mm:ss")); };
  QStringList lines{QStringLiteral("ClickHouse ﾊﾞｰｼﾞｮﾝ %1").arg(found.version),
                    QStringLiteral("ﾃｰﾌﾞﾙ WWW の行数: %1").arg(FormatCount(found.rows))};
  if (found.first.isValid() && found.last.isValid())
    lines << QStringLiteral("最初の接続日時: ") + when(found.first) << QStringLiteral("最後の接続日時: ") + when(found.last);
  else
    lines << QStringLiteral("接続日時: ﾃﾞｰﾀなし");
  if (found.readOnly) lines << QStringLiteral("読み取り専用のﾕｰｻﾞｰです（取り込みはできません）。");
  return lines.join(u'\n');
}
