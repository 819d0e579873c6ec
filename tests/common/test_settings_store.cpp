/*
 * Covers SettingsStore::analyzer, the shared settings object. A user with no settings file reads
 * built-in defaults. Written values survive a fresh start when sync() is called before
 * resetShared(). Numbers that do not parse fall back to their defaults. TestEnv points the
 * configuration folder into its own temporary tree, so every test starts with no stored file.
 */
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>

TEST(SettingsStore, AFreshUserGetsTheDefaults) {
  TestEnv env;
  // The application folder must be set before the first analyzer() call: it becomes the default
  // for Settings/dataPath.
  SettingsStore::setAppDir("/opt/tavrin/");
  SettingsStore& s = SettingsStore::analyzer();
  EXPECT_EQ(s.number("Settings", "WinState"), 0);
  EXPECT_EQ(s.number("Settings", "MainLeft"), 1000);
  EXPECT_EQ(s.number("Settings", "MainWidth"), 10410);
  EXPECT_EQ(s.number("Settings", "MainHeight"), 6800);
  EXPECT_EQ(s.number("Settings", "OpenFlg"), 1);
  EXPECT_EQ(s.number("Settings", "CWinSize"), 2);
  EXPECT_EQ(s.number("Settings", "FileTypInd"), 1);
  EXPECT_EQ(s.text("Settings", "dataPath"), "/opt/tavrin/");
  EXPECT_EQ(s.text("FieldItem", "RyakuField"), "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL");
  EXPECT_EQ(s.text("PrivateIP", "IP0"), "192.168.*");
  // Keys past the last built-in default read as empty text rather than failing.
  EXPECT_EQ(s.text("PrivateIP", "IP6"), "");
  EXPECT_EQ(s.text("Syukei", "HPc"), "htm,html,asp,pl,cgi");
  EXPECT_EQ(s.number("NotExt", "Flg"), 0);
  EXPECT_EQ(s.number("ColWidth", "colw13"), 0);
  EXPECT_EQ(s.text("TargetURL0", "URL9"), "");
}

TEST(SettingsStore, RoundTripsAcrossRunsAndDeletesSections) {
  TestEnv env;
  {
    SettingsStore& s = SettingsStore::analyzer();
    s.write("Settings", "MainLeft", 1234);
    s.write("TargetURL0", "URL0", "/img/*");
    s.write("FieldItem", "RyakuField", "対象URL, 接続日時");
    s.sync();
  }
  SettingsStore::resetShared();  // as a new run would
  SettingsStore& s = SettingsStore::analyzer();
  // The store lands in config/Tavrin/Tavrin.ini under the test folder, which resetShared then
  // reads back as a new run would.
  EXPECT_TRUE(QFile::exists(env.path("config/Tavrin/Tavrin.ini")));
  EXPECT_EQ(s.number("Settings", "MainLeft"), 1234);
  EXPECT_EQ(s.text("TargetURL0", "URL0"), "/img/*");
  EXPECT_EQ(s.text("FieldItem", "RyakuField"), "対象URL, 接続日時");
  s.deleteSection("Settings");
  // Deleting a section that does not exist is harmless.
  s.deleteSection("NoSuchSection");
  // After deleting Settings, MainLeft reads its default 1000 again; the other sections keep their
  // values.
  EXPECT_EQ(s.number("Settings", "MainLeft"), 1000);
  EXPECT_EQ(s.text("TargetURL0", "URL0"), "/img/*");
}

TEST(SettingsStore, AValueThatIsNotANumberReadsAsTheDefault) {
  TestEnv env;
  SettingsStore& s = SettingsStore::analyzer();
  s.write("Settings", "MainTop", "abc");
  // Blanks around a number are accepted: " 1 " reads as 1.
  s.write("Settings", "CWinSize", " 1 ");
  EXPECT_EQ(s.number("Settings", "MainTop"), 1000);
  EXPECT_EQ(s.number("Settings", "CWinSize"), 1);
  // text() still returns what was stored; only number() falls back to the default.
  EXPECT_EQ(s.text("Settings", "MainTop"), "abc");
}
