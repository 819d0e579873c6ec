#include "analyzer/shell/startup.h"

#include "analyzer/store/session.h"
#include "common/file_checks.h"
#include "platform/system/single_instance.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

TEST(TempDirTest, EnvironmentValuesGetOneTrailingSlash) {
  TestEnv env;
  EXPECT_EQ(TempDirOf("/work", ""), "/work/");
  EXPECT_EQ(TempDirOf("/work/", "/other"), "/work/");
  EXPECT_EQ(TempDirOf("", "/other"), "/other/");
  EXPECT_EQ(TempDirOf("/", ""), "/");
}

TEST(TempDirTest, WithoutTmpAndTempUsesPrivateCacheFolder) {
  TestEnv env;
  const QString dir = TempDirOf("", "");
  EXPECT_EQ(dir, env.dir() + "cache/Tavrin/");
  const QFileInfo info(dir);
  ASSERT_TRUE(info.isDir());
  // Nobody else may look into the folder that holds the work database.
  EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
}

TEST(StartupTest, SessionPathsFollowProgramAndTempFolders) {
  TestEnv env;
  QDir().mkpath(env.path("prog"));
  Session s;
  InitSession(s, env.path("prog"));
  EXPECT_EQ(s.appDir, env.path("prog/"));
  EXPECT_EQ(s.tempDir, env.path("tmp/"));
  EXPECT_EQ(s.curDbPath, env.path("tmp/log.mdb"));
  EXPECT_EQ(s.saveDbPath, env.path("prog/Tavrin.mdb"));
  EXPECT_EQ(s.osFamily, "");
  EXPECT_EQ(AppDirOf("/"), "/");
}

TEST(ReadCmdLineTest, ClassifiesTheLastFileFound) {
  TestEnv env;
  const QString log = env.writeFile("logs/ex0101.log", "#Fields\n");
  const QString mdb = env.writeFile("logs/ex0101.mdb", "x");
  struct Case {
    QStringList args;
    int result;
    QStringList files;
  };
  const QList<Case> cases = {
      {{log, mdb}, 2, {log, mdb}},
      {{mdb, log}, 1, {mdb, log}},
      {{env.path("logs/none.log"), env.path("logs/none.mdb")}, 0,
       {env.path("logs/none.log"), env.path("logs/none.mdb")}},
      // a file found under other letter case comes back with its real name
      {{env.path("logs/EX0101.LOG")}, 1, {log}},
      // a name that is neither kind counts for nothing
      {{env.writeFile("logs/notes.txt", "x")}, 0, {env.path("logs/notes.txt")}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    Session s;
    EXPECT_EQ(ReadCmdLine(s, c.args), c.result) << c.args.join(' ').toStdString();
    EXPECT_EQ(s.cmdFiles, c.files) << c.args.join(' ').toStdString();
  }
}

TEST(ReadCmdLineTest, PathWithBlanksComesBackWholeQuotedOrNot) {
  TestEnv env;
  const QString log = env.writeFile("My Logs/ex0101.log", "#Fields\n");
  Session quoted, unquoted;
  EXPECT_EQ(ReadCmdLine(quoted, {log}), 1);
  EXPECT_EQ(quoted.cmdFiles, QStringList{log});
  // The shell split an unquoted path at its blank.
  EXPECT_EQ(ReadCmdLine(unquoted, {env.path("My"), "Logs/ex0101.log"}), 1);
  EXPECT_EQ(unquoted.cmdFiles, QStringList{log});
}

TEST(ReadCmdLineTest, MissingFolderIsReportedAndKept) {
  TestEnv env;
  env.prompter().expectMessage("ﾌｧｲﾙ確認ｴﾗｰ", 1, 30);
  Session s;
  const QString missing = env.path("nowhere/ex.log");
  EXPECT_EQ(ReadCmdLine(s, {missing}), 0);
  EXPECT_EQ(s.cmdFiles, QStringList{missing});
}

TEST(SingleInstanceTest, SecondCopyIsRefusedWithMessage) {
  TestEnv env;
  SingleInstance first("Tavrin");
  ASSERT_TRUE(ClaimSingleInstance(first));
  EXPECT_TRUE(first.lockPath().startsWith(env.path("run/")));

  SingleInstance second("Tavrin");
  env.prompter().expectMessage("２重起動不可", 1, 30);
  EXPECT_FALSE(ClaimSingleInstance(second));
  EXPECT_EQ(env.prompter().asked().last().text, "既に【 Tavrin 】は起動しています.");

  // Another program title is another lock; a released lock can be taken again.
  SingleInstance other("Tavrin Convert");
  EXPECT_TRUE(other.acquire());
  first.release();
  EXPECT_TRUE(ClaimSingleInstance(second));
}
