/*
 * Covers the file helpers. FileExists and FindFirstMatch look names up by wildcard and ignore
 * case. FileExists warns through the prompter about a missing folder or a bad name. CanWriteDir
 * proves a folder writable by making a probe file and removing it. Each test gets its own TestEnv
 * folder, and prompter answers are scripted there before the call that asks.
 */
#include "common/file_checks.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

TEST(FileExists, FindsFilesByNameOrPatternIgnoringCase) {
  TestEnv env;
  env.writeFile("logs/IN051231.LOG", "x");
  QDir().mkpath(env.path("logs/sub.log"));  // a folder never counts as a file
  EXPECT_TRUE(FileExists(env.path("logs/IN051231.LOG")));
  EXPECT_TRUE(FileExists(env.path("logs/in051231.log")));
  EXPECT_TRUE(FileExists(env.path("logs/in*.log")));
  EXPECT_TRUE(FileExists(env.path("logs/in05123?.LOG")));
  EXPECT_FALSE(FileExists(env.path("logs/ex*.log")));
  EXPECT_FALSE(FileExists(env.path("logs/sub.log")));
  EXPECT_FALSE(FileExists(""));
  // The name comes back with the case it has on disk, not the case of the pattern.
  EXPECT_EQ(FindFirstMatch(env.path("logs/in*.log")), "IN051231.LOG");
  EXPECT_EQ(FindFirstMatch(env.path("logs/nothing.log")), "");
}

TEST(FileExists, ReportsAMissingFolderAndABadName) {
  TestEnv env;
  // Scripted reply to the warning: title, answer 1, style 30. Under the style table that is a
  // warning icon with a single OK button.
  env.prompter().expectMessage("ﾌｧｲﾙ確認ｴﾗｰ", 1, 30);
  EXPECT_FALSE(FileExists(env.path("missing/ex0101.log")));
  EXPECT_TRUE(env.prompter().asked()[0].text.startsWith("ドライブまたはパスが見つかりません:"));

  env.prompter().expectMessage("ﾌｧｲﾙ確認ｴﾗｰ", 1, 30);
  // A 300-character name is taken as a bad file name rather than a missing file, and it draws a
  // different message.
  EXPECT_FALSE(FileExists(env.path(QString(300, u'x'))));
  EXPECT_TRUE(env.prompter().asked()[1].text.startsWith("ファイル名またはファイル番号が不正です："));
}

TEST(CanWriteDir, CreatesAndRemovesItsProbe) {
  TestEnv env;
  // Afterwards the probe file dmy.dmy must be gone, leaving the folder as it was.
  EXPECT_TRUE(CanWriteDir(env.dir()));
  EXPECT_FALSE(QFile::exists(env.path("dmy.dmy")));
  EXPECT_FALSE(CanWriteDir(env.path("missing/")));
  QDir().mkpath(env.path("ro"));
  QFile::setPermissions(env.path("ro"), QFile::ReadOwner | QFile::ExeOwner);
  if (::geteuid() != 0) EXPECT_FALSE(CanWriteDir(env.path("ro/")));  // root writes anywhere
  // Write permission is given back so the folder is left as it was found.
  QFile::setPermissions(env.path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
