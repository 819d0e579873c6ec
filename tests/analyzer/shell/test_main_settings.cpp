#include "analyzer/shell/main_settings.h"

#include "analyzer/shell/startup.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {
Session freshSession(TestEnv& env) {
  QDir().mkpath(env.path("prog"));
  Session s;
  InitSession(s, env.path("prog"));
  SettingsStore::setAppDir(s.appDir);
  return s;
}
}  // namespace

TEST(MainSettingsTest, FreshUserGetsDefaults) {
  TestEnv env;
  Session s = freshSession(env);
  SettingsStore& store = SettingsStore::analyzer();
  const MainPlacement p = ReadPlacement(store);
  EXPECT_EQ(p.kind, MainPlacement::Restore);
  EXPECT_EQ(p.twips, QRect(1000, 1000, 10410, 6800));
  EXPECT_FALSE(p.sizeStored);  // the window may choose a size of its own

  LoadMainSettings(store, s);
  EXPECT_EQ(s.prefs.dataPath, s.appDir);
  EXPECT_EQ(s.prefs.dataPath2, s.appDir);
  EXPECT_EQ(s.prefs.csvPath, s.appDir);
  EXPECT_EQ(s.prefs.openFlg, 1);
  EXPECT_EQ(s.prefs.listWindowState, 2);
  EXPECT_EQ(s.prefs.fileTypInd, 1);
  EXPECT_EQ(s.prefs.prnBackC, 1);
  EXPECT_EQ(s.prefs.accessViewFlg, 0);
  EXPECT_EQ(s.prefs.privatePatterns[0], "192.168.*");
  EXPECT_EQ(s.prefs.privatePatterns[6], "");
  EXPECT_EQ(s.prefs.homePageExts, "htm,html,asp,pl,cgi");
  EXPECT_EQ(s.prefs.defaultDocs[0], "Default.htm");
  EXPECT_EQ(s.prefs.ryakuField, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL");
  EXPECT_EQ(s.prefs.specifiedAddress, "192.168.*");
  EXPECT_EQ(s.prefs.pingTarget, "127.0.0.1");
  EXPECT_EQ(s.prefs.notExtFlg, 0);
}

TEST(MainSettingsTest, StoredPreferencesAreReadUnderTheirKeys) {
  TestEnv env;
  Session s = freshSession(env);
  SettingsStore& store = SettingsStore::analyzer();
  QDir().mkpath(env.path("logs"));
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } stored[] = {{"Settings", "dataPath", ""},  // filled in below
                {"Settings", "OpenFlg", "0"},         {"Settings", "CWinSize", "0"},
                {"Settings", "PrnBackC", "0"},        {"Settings", "FileTypInd", "3"},
                {"Settings", "AccessViewFlg", "5"},   {"FieldItem", "RyakuField", "対象URL"},
                {"IPaddress", "SiteiIP", "61.*"},     {"IPaddress", "PingIP", "10.0.0.9"},
                {"PrivateIP", "IP0", "10.*"},         {"PrivateIP", "IP6", "172.16.*"},
                {"Syukei", "DefHtml0", "index.html"}, {"Syukei", "DefHtml1", "home.htm"},
                {"Syukei", "HPc", "php"},             {"Syukei", "DTc", "2"},
                {"NotExt", "Flg", "2"},               {"NotExt", "Typ", "gif,jpg"}};
  for (const auto& k : stored) store.write(k.section, k.key, QString::fromUtf8(k.value));
  store.write("Settings", "dataPath", env.path("logs"));  // no trailing "/"

  const Preferences p = ReadPreferences(store);
  EXPECT_EQ(p.dataPath, env.path("logs/"));
  EXPECT_EQ(p.openFlg, 0);
  EXPECT_EQ(p.listWindowState, 0);
  EXPECT_EQ(p.prnBackC, 0);
  EXPECT_EQ(p.fileTypInd, 3);
  EXPECT_EQ(p.accessViewFlg, 1);
  EXPECT_EQ(p.ryakuField, "対象URL");
  EXPECT_EQ(p.specifiedAddress, "61.*");
  EXPECT_EQ(p.pingTarget, "10.0.0.9");
  EXPECT_EQ(p.privatePatterns[0], "10.*");
  EXPECT_EQ(p.privatePatterns[6], "172.16.*");
  EXPECT_EQ(p.defaultDocs, (std::array<QString, 2>{"index.html", "home.htm"}));
  EXPECT_EQ(p.homePageExts, "php");
  EXPECT_EQ(p.dataTallyChoice, 2);
  EXPECT_EQ(p.notExtFlg, 2);
  EXPECT_EQ(p.notExtTyp, "gif,jpg");

  // The main window reads the same, keeping a folder it can write.
  LoadMainSettings(store, s);
  EXPECT_EQ(s.prefs.dataPath, p.dataPath);
  EXPECT_EQ(s.prefs.privatePatterns, p.privatePatterns);
  EXPECT_EQ(s.prefs.ryakuField, p.ryakuField);
}

TEST(MainSettingsTest, PlacementByWindowState) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  store.write("Settings", "MainLeft", "150");
  store.write("Settings", "MainTop", "300");
  store.write("Settings", "MainWidth", "9000");
  store.write("Settings", "MainHeight", "7000");
  const struct {
    const char* state;
    MainPlacement::Kind kind;
  } cases[] = {{"0", MainPlacement::Restore}, {"1", MainPlacement::Restore},
               {"2", MainPlacement::Maximized}, {"5", MainPlacement::Designed},
               {"abc", MainPlacement::Restore}};  // not a number reads as the default 0
  for (const auto& c : cases) {
    store.write("Settings", "WinState", c.state);
    const MainPlacement p = ReadPlacement(store);
    EXPECT_EQ(p.kind, c.kind) << c.state;
    EXPECT_TRUE(p.sizeStored) << c.state;
    if (c.kind == MainPlacement::Restore) {
      EXPECT_EQ(p.twips, QRect(150, 300, 9000, 7000)) << c.state;
    }
    if (c.kind == MainPlacement::Designed) {
      EXPECT_EQ(p.twips.size(), QSize(10410, 6105)) << c.state;
    }
  }
}

TEST(MainSettingsTest, UnwritableFoldersAreReplaced) {
  TestEnv env;
  Session s = freshSession(env);
  SettingsStore& store = SettingsStore::analyzer();
  store.write("Settings", "dataPath", env.path("gone/"));
  store.write("Settings", "dataPath2", env.path("gone2/"));
  store.write("Settings", "CSVPath", env.path("gone3/"));
  LoadMainSettings(store, s);
  EXPECT_EQ(s.prefs.dataPath, s.tempDir);
  EXPECT_EQ(s.prefs.dataPath2, s.tempDir);
  EXPECT_EQ(s.prefs.csvPath, s.appDir);
}

TEST(MainSettingsTest, UnloadSavesRectangleOnlyInNormalState) {
  TestEnv env;
  Session s = freshSession(env);
  SettingsStore& store = SettingsStore::analyzer();
  LoadMainSettings(store, s);
  s.prefs.fileTypInd = 2;
  s.prefs.accessViewFlg = 1;
  s.prefs.pingTarget = "10.0.0.1";
  s.prefs.dataPath = env.path("logs/");

  SaveMainSettings(store, s, WinNormal, QRect(15, 30, 9000, 6000));
  SaveMainSettings(store, s, WinMinimized, QRect(-32000, -32000, 100, 20));
  SaveMainSettings(store, s, WinMaximized, QRect(0, 0, 20000, 15000));

  SettingsStore::resetShared();  // read back what reached the file
  SettingsStore& again = SettingsStore::analyzer();
  EXPECT_EQ(again.text("Settings", "WinState"), "2");
  EXPECT_EQ(again.text("Settings", "MainLeft"), "15");
  EXPECT_EQ(again.text("Settings", "MainTop"), "30");
  EXPECT_EQ(again.text("Settings", "MainWidth"), "9000");
  EXPECT_EQ(again.text("Settings", "MainHeight"), "6000");
  EXPECT_EQ(again.text("Settings", "FileTypInd"), "2");
  EXPECT_EQ(again.text("Settings", "AccessViewFlg"), "1");
  EXPECT_EQ(again.text("Settings", "dataPath"), env.path("logs/"));
  EXPECT_EQ(again.text("IPaddress", "PingIP"), "10.0.0.1");

  // Minimized at exit: the next start opens normal at the last normal placement.
  SaveMainSettings(again, s, WinMinimized, QRect(1, 2, 3, 4));
  const MainPlacement p = ReadPlacement(again);
  EXPECT_EQ(p.kind, MainPlacement::Restore);
  EXPECT_EQ(p.twips, QRect(15, 30, 9000, 6000));
}

TEST(MainSettingsTest, WorkDatabaseIsDeleted) {
  TestEnv env;
  Session s = freshSession(env);
  EXPECT_TRUE(DeleteWorkDb(s));  // none there: nothing to do
  env.writeFile("tmp/log.mdb", "data");
  ASSERT_TRUE(QFile::exists(s.workDbPath()));
  EXPECT_TRUE(DeleteWorkDb(s));
  EXPECT_FALSE(QFile::exists(s.workDbPath()));
}
