#include "analyzer/store/server_logins.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

RecentServer server(int n, bool remember = false) {
  return {QStringLiteral("http://10.0.0.%1:8123").arg(n), QStringLiteral("db%1").arg(n), QStringLiteral("user%1").arg(n),
          remember};
}

QStringList urls(const QList<RecentServer>& list) {
  QStringList out;
  for (const RecentServer& s : list) out << s.url;
  return out;
}

}  // namespace

// Newest first, at most five, a server used again moves up; what leaves the list is told.
TEST(RecentServers, NewestFirstFiveAtMostAReusedOneMovesUp) {
  QList<RecentServer> list;
  QList<RecentServer> dropped;
  for (int n = 1; n <= 6; ++n) list = WithRecentServer(list, server(n, n == 1), &dropped);
  EXPECT_EQ(urls(list), QStringList({"http://10.0.0.6:8123", "http://10.0.0.5:8123", "http://10.0.0.4:8123",
                                     "http://10.0.0.3:8123", "http://10.0.0.2:8123"}));
  ASSERT_EQ(dropped.size(), 1);
  EXPECT_EQ(dropped[0], server(1, true));

  // The same URL again, now with another user: one entry, at the top, with the new login;
  // the old login counts as dropped (its kept password goes).
  dropped.clear();
  RecentServer again = server(3);
  again.user = QStringLiteral("admin");
  list = WithRecentServer(list, again, &dropped);
  EXPECT_EQ(urls(list).first(), "http://10.0.0.3:8123");
  EXPECT_EQ(list.size(), 5);
  EXPECT_EQ(list[0].user, "admin");
  EXPECT_EQ(dropped, QList<RecentServer>{server(3)});

  // Used again unchanged: moves up, nothing dropped.
  dropped.clear();
  list = WithRecentServer(list, server(5), &dropped);
  EXPECT_EQ(urls(list), QStringList({"http://10.0.0.5:8123", "http://10.0.0.3:8123", "http://10.0.0.6:8123",
                                     "http://10.0.0.4:8123", "http://10.0.0.2:8123"}));
  EXPECT_TRUE(dropped.isEmpty());
}

// The list comes back as written, a shorter one leaves no stale entries, and the settings
// file holds the login's parts and whether the password is kept, never a password.
TEST(RecentServers, ReadBackFromTheSettingsFile) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  const QList<RecentServer> three{server(1, true), server(2), server(3, true)};
  ASSERT_TRUE(WriteRecentServers(store, three));
  SettingsStore::resetShared();
  EXPECT_EQ(ReadRecentServers(SettingsStore::analyzer()), three);

  ASSERT_TRUE(WriteRecentServers(SettingsStore::analyzer(), {server(2)}));
  SettingsStore::resetShared();
  EXPECT_EQ(ReadRecentServers(SettingsStore::analyzer()), QList<RecentServer>{server(2)});

  // Every key of the section is one of the four parts of an entry.
  QFile file(SettingsStore::analyzer().filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  bool inServers = false;
  int keys = 0;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[')) inServers = line == "[Servers]";
    if (!inServers || !line.contains(u'=')) continue;
    ++keys;
    const QString name = line.section(u'=', 0, 0).remove(QRegularExpression("[0-9]+$"));
    EXPECT_TRUE(QStringList({"URL", "Database", "User", "SavePassword"}).contains(name)) << line.toStdString();
  }
  EXPECT_EQ(keys, 4 * kRecentServers);
}

TEST(ServerUrl, OnlyHttpOrHttpsWithAHostAndNoLoginInside) {
  struct Case {
    const char* url;
    const char* says;  // nullptr: accepted
  };
  const Case cases[] = {
      {"http://127.0.0.1:8123", nullptr},
      {"  https://logs.example:8443/  ", nullptr},
      {"", "入力してください"},
      {"127.0.0.1:8123", "http://"},
      {"ftp://127.0.0.1", "http://"},
      {"http://", "http://"},
      {"http://exa mple:8123", "http://"},
      {"http://default:s3cret@127.0.0.1:8123", "ﾕｰｻﾞｰ欄"},
      {"s3cret@127.0.0.1", "ﾕｰｻﾞｰ欄"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto problem = ServerUrlProblem(QString::fromUtf8(c.url));
    if (!c.says) {
      EXPECT_FALSE(problem) << problem->toStdString();
      continue;
    }
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->contains(QString::fromUtf8(c.says))) << problem->toStdString();
    EXPECT_FALSE(problem->contains("s3cret"));
  }
  EXPECT_EQ(NormalServerUrl(" http://h:1/// "), "http://h:1");
}

TEST(ServerFound, ShowsTheVersionRowsAndPeriodOrNoData) {
  ServerFound f{"24.1.2.3", 1234567, QDateTime(QDate(2026, 12, 1), QTime(0, 0, 5)),
                QDateTime(QDate(2026, 12, 9), QTime(23, 59, 5))};
  EXPECT_EQ(FoundText(f), "ClickHouse ﾊﾞｰｼﾞｮﾝ 24.1.2.3\nﾃｰﾌﾞﾙ WWW の行数: 1,234,567\n"
                          "最初の接続日時: 2026/12/01 0:00:05\n最後の接続日時: 2026/12/09 23:59:05");
  f.rows = 0;
  f.first = f.last = QDateTime();
  EXPECT_EQ(FoundText(f), "ClickHouse ﾊﾞｰｼﾞｮﾝ 24.1.2.3\nﾃｰﾌﾞﾙ WWW の行数: 0\n接続日時: ﾃﾞｰﾀなし");
  f.readOnly = true;
  EXPECT_TRUE(FoundText(f).endsWith("\n読み取り専用のﾕｰｻﾞｰです（取り込みはできません）。"));
}

// A URL that carries a password anywhere is refused before it is repeated, and one kept
// in the settings by an earlier version is not offered again.
TEST(RecentServers, URLsCarryingSecretsAreRefusedAndNotOffered) {
  for (const char* url : {"http://u:s3cret@10.0.0.1:8123", "http://10.0.0.1:8123/?password=s3cret",
                          "http://10.0.0.1:8123?user=a&password=s3cret", "http://10.0.0.1:8123/#s3cret"}) {
    SCOPED_TRACE(url);
    const auto problem = ServerUrlProblem(QString::fromLatin1(url));
    ASSERT_TRUE(problem);
    EXPECT_FALSE(problem->contains(QStringLiteral("s3cret")));
  }
  EXPECT_FALSE(ServerUrlProblem(QStringLiteral("https://logs.example:8443/")));
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  ASSERT_TRUE(WriteRecentServers(store, {server(1), RecentServer{QStringLiteral("http://10.0.0.9:8123/?password=s3cret"),
                                                                 QStringLiteral("db"), QStringLiteral("u"), false}}));
  EXPECT_EQ(urls(ReadRecentServers(store)), QStringList{"http://10.0.0.1:8123"});
}
