#include "analyzer/options/env_reset.h"

#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QSet>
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
  // The question as always, then what the reset keeps.
  EXPECT_EQ(env.prompter().asked().last().text,
            "環境設定ﾃﾞｰﾀ（設定ﾌｧｲﾙ）を削除し、ｱﾌﾟﾘｹｰｼｮﾝを終了します。\r\n\r\n" + ResetSurvivorsText());

  SettingsStore::resetShared();  // what the next start finds
  SettingsStore& next = SettingsStore::analyzer();
  for (const QString& section : ResetSections()) EXPECT_EQ(next.text(section, "k"), "") << section.toStdString();
  EXPECT_EQ(next.number("Settings", "MainWidth"), 10410);
  EXPECT_EQ(next.text("TargetURL0", "URL0"), "/index.htm");
  EXPECT_EQ(next.number("NotExt", "Flg"), 2);
  EXPECT_EQ(next.text("NotExt", "Typ"), "gif,jpg");
}

// The confirmation names every setting that outlives the reset: each section of the
// analyzer's key table that the reset leaves has its line, and nothing else survives.
TEST(EnvResetTest, TheQuestionNamesWhatSurvives) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  QSet<QString> sections;
  for (const SettingDef& d : analyzerSettingKeys()) {
    QString key = QString::fromUtf8(d.key);
    key.replace(u'#', u'0');
    store.write(QString::fromUtf8(d.section), key, QStringLiteral("kept?"));
    sections << QString::fromUtf8(d.section);
  }
  store.sync();
  env.prompter().expectMessage("環境設定初期化", 1, 21);
  ASSERT_TRUE(ResetEnvironment(store));

  SettingsStore::resetShared();
  SettingsStore& next = SettingsStore::analyzer();
  QSet<QString> survivors;
  for (const SettingDef& d : analyzerSettingKeys()) {
    QString key = QString::fromUtf8(d.key);
    key.replace(u'#', u'0');
    if (next.text(QString::fromUtf8(d.section), key) == QStringLiteral("kept?")) survivors << QString::fromUtf8(d.section);
  }
  EXPECT_EQ(survivors, (QSet<QString>{"TargetURL0", "NotExt", "Import", "Servers"}));

  const struct {
    const char* section;
    const char* named;  // how the question names it
  } lines[] = {
      {"NotExt", "「ログ読込対象外を指定」"},
      {"TargetURL0", "ﾛｸﾞ一覧の「指定URL：」の履歴"},
      {"Import", "[Import] の TimeZone"},
      {"Servers", "最近のｻｰﾊﾞｰ"},
  };
  for (const auto& l : lines) {
    EXPECT_TRUE(survivors.contains(l.section)) << l.section;
    EXPECT_TRUE(ResetSurvivorsText().contains(QString::fromUtf8(l.named))) << l.named;
  }
  EXPECT_TRUE(ResetSurvivorsText().contains(QStringLiteral("変換ﾌﾟﾛｸﾞﾗﾑの設定")));
}

// A store that cannot be written is not reported as reset: the program must not end as
// if the next start would find the defaults.
TEST(EnvResetTest, AStoreThatCannotBeWrittenIsToldAndTheProgramGoesOn) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  store.write("Settings", "k", "v");
  ASSERT_TRUE(store.sync());
  const QString file = store.filePath();
  // A folder where the file was: nothing can replace it.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkpath(file + "/blocked"));

  env.prompter().expectMessage("環境設定初期化", 1, 21);
  env.prompter().expectMessage("環境設定初期化", 1, 30);
  EXPECT_FALSE(ResetEnvironment(store));
  EXPECT_TRUE(env.prompter().asked().last().text.contains(file)) << env.prompter().asked().last().text.toStdString();
}
