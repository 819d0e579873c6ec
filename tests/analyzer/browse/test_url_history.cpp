#include "analyzer/browse/url_history.h"

#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(UrlHistory, TenEntriesNewestFirstIgnoringCase) {
  TestEnv env;
  QStringList h;
  for (int i = 1; i <= 10; ++i) EXPECT_TRUE(CmbChk(h, QStringLiteral("/p%1").arg(i)));
  EXPECT_FALSE(CmbChk(h, QStringLiteral("/P3")));
  EXPECT_EQ(h.size(), 10);
  EXPECT_TRUE(CmbChk(h, QStringLiteral("/p11")));
  EXPECT_EQ(h.size(), 10);
  EXPECT_EQ(h.first(), QStringLiteral("/p11"));
  EXPECT_EQ(h.last(), QStringLiteral("/p2"));  // /p1 was pushed out

  SettingsStore& s = SettingsStore::analyzer();
  WriteUrlHistory(s, QStringLiteral("TargetURL0"), h);
  EXPECT_EQ(ReadUrlHistory(s, QStringLiteral("TargetURL0")), h);
  EXPECT_EQ(s.text(QStringLiteral("TargetURL0"), QStringLiteral("URL9")), QStringLiteral("/p2"));
  WriteUrlHistory(s, QStringLiteral("TargetURL0"), {QStringLiteral("/only")});
  EXPECT_EQ(ReadUrlHistory(s, QStringLiteral("TargetURL0")), QStringList{QStringLiteral("/only")});
}
