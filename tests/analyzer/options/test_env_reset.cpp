#include "analyzer/options/env_reset.h"

#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(EnvResetTest, DeletesAllButUrlHistoryAndImportFilter) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  for (const QString& section : ResetSections()) store.write(section, "k", "v");
  store.write("TargetURL0", "URL0", "/index.htm");
  store.write("NotExt", "Flg", "2");
  store.write("NotExt", "Typ", "gif,jpg");
  store.sync();

  env.prompter().expectMessage("環境設定初期化", 2, 21);  // Cancel changes nothing
  EXPECT_FALSE(ResetEnvironment(store));
  EXPECT_EQ(store.text("Settings", "k"), "v");

  env.prompter().expectMessage("環境設定初期化", 1, 21);
  EXPECT_TRUE(ResetEnvironment(store));
  EXPECT_EQ(env.prompter().asked().last().text, "環境設定ﾃﾞｰﾀ（ﾚｼﾞｽﾄﾘ）を削除し、ｱﾌﾟﾘｹｰｼｮﾝを終了します。");

  SettingsStore::resetShared();  // what the next start finds
  SettingsStore& next = SettingsStore::analyzer();
  for (const QString& section : ResetSections()) EXPECT_EQ(next.text(section, "k"), "") << section.toStdString();
  EXPECT_EQ(next.number("Settings", "MainWidth"), 10410);
  EXPECT_EQ(next.text("TargetURL0", "URL0"), "/index.htm");
  EXPECT_EQ(next.number("NotExt", "Flg"), 2);
  EXPECT_EQ(next.text("NotExt", "Typ"), "gif,jpg");
}
