#include "analyzer/options/tally_options.h"

#include "analyzer/store/log_parser.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

std::array<bool, kHomePageGroups> groups(std::initializer_list<int> ticked) {
  std::array<bool, kHomePageGroups> g{};
  for (int i : ticked) g[i] = true;
  return g;
}

}  // namespace

// How a stored list opens, and what "OK" stores back from it unchanged.
TEST(TallyOptions, HomePageListOpensAndComesBack) {
  struct Case {
    QString stored;
    std::initializer_list<int> ticked;
    QString other;
    QString afterOk;
  };
  const Case cases[] = {
      {"htm,html,asp,pl,cgi", {0, 1, 2}, "", "htm,html,asp,pl,cgi"},
      {"htm,html,aspx", {0, 1}, "x", "htm,html,asp,x"},  // "asp" is found inside aspx
      {"htm,html,pl", {0, 2}, "pl", "htm,html,pl,cgi,pl"},
      {"exe,com,bat,cmd,idc,htx", {3, 4, 5}, "", "exe,com,bat,cmd,idc,htx"},
      {",,php,,jsp,", {}, "php,,jsp", "php,,jsp"},
      {"asp, shtml", {1}, " shtml", "asp, shtml"},
  };
  for (const Case& c : cases) {
    Session s;
    s.prefs.homePageExts = c.stored;
    const TallyOptionsForm f = OpenTallyOptions(s);
    EXPECT_EQ(f.groups, groups(c.ticked)) << c.stored.toStdString();
    EXPECT_EQ(f.other, c.other) << c.stored.toStdString();
    EXPECT_EQ(HomePageExtsOf(f), c.afterOk) << c.stored.toStdString();
  }
}

TEST(TallyOptions, OkJoinsTicksAndOther) {
  struct Case {
    std::initializer_list<int> ticked;
    QString other;
    bool accepted;
    QString stored;
  };
  const Case cases[] = {
      {{1}, "", true, "asp"},
      {{}, ",php,", true, "php"},
      {{0, 5}, ",,shtml", true, "htm,html,idc,htx,shtml"},
      {{}, "   ", false, ""},
      {{}, "", false, ""},
      {{}, " php ", true, " php "},
  };
  for (const Case& c : cases) {
    TallyOptionsForm f;
    f.groups = groups(c.ticked);
    f.other = c.other;
    EXPECT_EQ(HomePageChosen(f), c.accepted) << c.other.toStdString();
    if (c.accepted) {
      EXPECT_EQ(HomePageExtsOf(f), c.stored) << c.other.toStdString();
    }
  }
}

TEST(TallyOptions, OpeningShowsTheRestOfTheSession) {
  Session s;
  s.prefs.defaultDocs = {"index.html", ""};
  s.prefs.homePageExts = "htm,html";
  s.prefs.dataTallyChoice = 1;
  s.prefs.notExtFlg = 2;
  s.prefs.notExtTyp = "gif,css";
  TallyOptionsForm f = OpenTallyOptions(s);
  EXPECT_EQ(f.defaultDocs, (std::array<QString, 2>{"index.html", ""}));
  EXPECT_EQ(f.dataTally, 1);
  EXPECT_EQ(f.filterMode, 2);
  EXPECT_EQ(f.excluded, "gif,css");
  s.prefs.notExtFlg = 9;  // not a mode of this program: no filtering, as mode 0
  EXPECT_EQ(OpenTallyOptions(s).filterMode, 0);
}

TEST(TallyOptions, OkWritesStoreAndRebuildsTheImportFilter) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  Session s;
  s.prefs = ReadPreferences(store);
  GetNotExtList(s);
  TallyOptionsForm f = OpenTallyOptions(s);
  f.defaultDocs = {"", "index.htm"};
  f.groups = groups({0});
  f.other = "php,";
  f.dataTally = 1;
  f.filterMode = 1;  // images: the extension box's text is kept all the same
  f.excluded = "css,js";
  ASSERT_TRUE(SaveTallyOptions(f, store, s));

  EXPECT_EQ(s.prefs.homePageExts, "htm,html,php");
  EXPECT_EQ(s.notExtList, (QStringList{".GIF", ".JPG", ".JPEG", ".PNG", ".BMP"}));
  SettingsStore::resetShared();
  const Preferences p = ReadPreferences(SettingsStore::analyzer());
  // An emptied first name stays empty rather than falling back to "Default.htm".
  EXPECT_EQ(p.defaultDocs, (std::array<QString, 2>{"", "index.htm"}));
  EXPECT_EQ(p.homePageExts, "htm,html,php");
  EXPECT_EQ(p.dataTallyChoice, 1);
  EXPECT_EQ(p.notExtFlg, 1);
  EXPECT_EQ(p.notExtTyp, "css,js");

  // Mode 3 filters by the new home-page list at once.
  f.filterMode = 3;
  ASSERT_TRUE(SaveTallyOptions(f, SettingsStore::analyzer(), s));
  EXPECT_EQ(s.notExtList, (QStringList{".htm", ".html", ".php"}));
}
