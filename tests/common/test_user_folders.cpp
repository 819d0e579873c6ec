#include "common/user_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A program folder of the user's own keeps the user's files; an installed one, even a
// writable one, sends them to the documents folder; without that, the home folder.
TEST(UserFilesDir, TheProgramFolderOnlyWhenItIsTheUsersOwn) {
  const QString home = QDir::homePath() + "/";
  const QString documents = home + "Documents/";
  QDir(documents).removeRecursively();
  const QString own = home + "tavrin-build/";
  ASSERT_TRUE(QDir().mkpath(own));
  QTemporaryDir outside(QDir::rootPath() + "tmp/tavrin-installed-XXXXXX");  // writable, outside home
  ASSERT_TRUE(outside.isValid());
  ASSERT_FALSE(outside.path().startsWith(QDir::homePath()));

  const struct {
    QString appDir;
    QString want;
  } cases[] = {
      {own, own},
      {own.chopped(1), own},                          // without the closing "/"
      {outside.path() + "/", documents},              // an installed folder the user could write
      {"/usr/bin/", documents},
      {home + "missing/", documents},                 // inside home, but not there
      {"", documents},
  };
  for (const auto& c : cases) EXPECT_EQ(UserFilesDir(c.appDir), c.want) << c.appDir.toStdString();
  EXPECT_TRUE(QDir(documents).exists());  // made when missing

  // A documents folder that cannot be made: the home folder.
  QDir(documents).removeRecursively();
  QFile blocker(home + "Documents");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(UserFilesDir("/usr/bin/"), home);
  QFile::remove(home + "Documents");
}
