#include "analyzer/options/display_options.h"

#include "analyzer/browse/list_grid.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString kDefaultList = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL");

std::vector<int> setFlags(const std::array<int, kLogColumnCount>& flags) {
  std::vector<int> out;
  for (int i = 0; i < kLogColumnCount; ++i)
    if (flags[i]) out.push_back(i);
  return out;
}

DisplayOptionsForm formWithColumns(std::initializer_list<int> ticked) {
  DisplayOptionsForm f;
  for (int i : ticked) f.columns[i] = true;
  return f;
}

}  // namespace

TEST(DisplayOptions, FreshUserOpensOnTheDefaults) {
  TestEnv env;
  const DisplayOptionsForm f = OpenDisplayOptions(ReadPreferences(SettingsStore::analyzer()));
  std::vector<int> ticked;
  for (int i = 0; i < kLogColumnCount; ++i)
    if (f.columns[i]) ticked.push_back(i);
  EXPECT_EQ(ticked, (std::vector<int>{0, 2, 9, 12}));
  EXPECT_TRUE(f.standardPrivate);
  EXPECT_EQ(f.patterns[0], "192.168.*");
  EXPECT_TRUE(f.openAtStart);
}

TEST(DisplayOptions, OkStoresTheColumnListAndRebuildsTheFlags) {
  struct Case {
    std::initializer_list<int> ticked;
    QString list;
    std::vector<int> flags;
  };
  const Case cases[] = {
      {{0, 12}, QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ, 対象URL"), {0, 12}},
      {{}, kDefaultList, {0, 2, 9, 12}},
      {{13}, QStringLiteral("ﾊﾟﾗﾒｰﾀ"), {13}},
  };
  for (const Case& c : cases) {
    TestEnv env;
    SettingsStore& store = SettingsStore::analyzer();
    Preferences prefs = ReadPreferences(store);
    std::array<int, kLogColumnCount> flags{};
    EXPECT_TRUE(SaveDisplayOptions(formWithColumns(c.ticked), store, prefs, flags));
    EXPECT_EQ(prefs.ryakuField, c.list);
    EXPECT_EQ(setFlags(flags), c.flags) << c.list.toStdString();
    SettingsStore::resetShared();
    EXPECT_EQ(SettingsStore::analyzer().text("FieldItem", "RyakuField"), c.list);
  }
}

TEST(DisplayOptions, StandardPrivateBoxAndRows) {
  // Row 0 after the box changed state.
  EXPECT_EQ(StandardPrivateRow0(true, "10.*"), "192.168.*");
  EXPECT_EQ(StandardPrivateRow0(true, "192.168.*"), "192.168.*");
  EXPECT_EQ(StandardPrivateRow0(false, "192.168.*"), "");
  EXPECT_EQ(StandardPrivateRow0(false, " 192.168.* "), "");
  EXPECT_EQ(StandardPrivateRow0(false, "10.*"), "10.*");

  // 10.* in row 0 and the standard pattern in row 2: the box is ticked and claims row 0.
  Preferences prefs;
  prefs.privatePatterns = {"10.*", "", "192.168.*", "172.16.*", "", "", ""};
  DisplayOptionsForm f = OpenDisplayOptions(prefs);
  EXPECT_TRUE(f.standardPrivate);
  EXPECT_EQ(f.patterns, (std::array<QString, 7>{"192.168.*", "", "192.168.*", "172.16.*", "", "", ""}));

  // No row with the standard pattern leaves the box clear and row 0 as it was.
  prefs.privatePatterns = {"10.*", "", "", "", "", "", ""};
  f = OpenDisplayOptions(prefs);
  EXPECT_FALSE(f.standardPrivate);
  EXPECT_EQ(f.patterns[0], "10.*");
}

TEST(DisplayOptions, OkTrimsRowsAndStoresTheStartFlag) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  Preferences prefs = ReadPreferences(store);
  std::array<int, kLogColumnCount> flags{};
  DisplayOptionsForm f = OpenDisplayOptions(prefs);
  f.patterns = {"192.168.*", "  10.*  ", "192.168.*", "", "\t172.16.* ", "", ""};
  f.openAtStart = false;
  ASSERT_TRUE(SaveDisplayOptions(f, store, prefs, flags));
  const std::array<QString, 7> expected{"192.168.*", "10.*", "192.168.*", "", "172.16.*", "", ""};
  EXPECT_EQ(prefs.privatePatterns, expected);
  EXPECT_EQ(prefs.openFlg, 0);
  SettingsStore::resetShared();
  const Preferences stored = ReadPreferences(SettingsStore::analyzer());
  EXPECT_EQ(stored.privatePatterns, expected);
  EXPECT_EQ(stored.openFlg, 0);
}

TEST(DisplayOptions, UnwritableStoreIsReportedAndMemoryStillChanges) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  // A folder where the settings file should be: nothing can be written there.
  ASSERT_TRUE(QDir().mkpath(store.filePath()));
  Preferences prefs = ReadPreferences(store);
  std::array<int, kLogColumnCount> flags{};
  EXPECT_FALSE(SaveDisplayOptions(formWithColumns({1}), store, prefs, flags));
  EXPECT_EQ(prefs.ryakuField, "ﾕｰｻﾞ名");
  EXPECT_EQ(setFlags(flags), std::vector<int>{1});
}
