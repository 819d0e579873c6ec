#include "converter/frmDir.h"
#include "converter/qt_dir_lists.h"

#include "tests/support/test_env.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Answers the picker once it is up.
void whenPickerOpens(std::function<void(conv::frmDir&)> answer) {
  QTimer::singleShot(0, [answer] {
    if (auto* d = qobject_cast<conv::frmDir*>(QApplication::activeModalWidget())) return answer(*d);
    ADD_FAILURE() << "the folder picker did not open";
  });
}

int folderRow(const QListWidget* list, const QString& path) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->data(Qt::UserRole).toString() == path) return i;
  return -1;
}

TEST(frmDir, PicksAFolderOrLeavesTheBoxAsItWas) {
  TestEnv env;
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", env.dir().toUtf8());
  env.writeFile("own/pellimor", "x");
  env.writeFile("logs/W3SVC1/IN051231.log", "x");
  env.writeFile("logs/.secret", "x");

  // An empty box opens at the program's own folder; cancel hands the box back as it was.
  whenPickerOpens([&](conv::frmDir& d) {
    EXPECT_EQ(d.windowTitle(), "ﾃﾞｨﾚｸﾄﾘ指定");
    EXPECT_EQ(d.folder(), env.path("own"));
    EXPECT_EQ(d.lists()->files->item(0)->text(), "pellimor");
    d.Cmd[1]->click();
  });
  EXPECT_EQ(conv::PickDir(nullptr, "", env.path("own")), "");

  // Enter on a subfolder enters it; OK hands back the folder entered.
  whenPickerOpens([&](conv::frmDir& d) {
    EXPECT_EQ(d.folder(), env.path("logs"));
    EXPECT_EQ(d.lists()->drives->currentIndex(), 0);  // inside the home folder
    EXPECT_EQ(d.lists()->files->count(), 0);           // hidden files are not listed
    QListWidget* folders = d.lists()->folders;
    folders->setCurrentRow(folderRow(folders, env.path("logs/W3SVC1")));
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(d.folder(), env.path("logs/W3SVC1"));
    EXPECT_EQ(d.lists()->files->item(0)->text(), "IN051231.log");
    d.Cmd[0]->click();
  });
  EXPECT_EQ(conv::PickDir(nullptr, env.path("logs"), env.path("own")), env.path("logs/W3SVC1"));

  // A box naming a folder that is not there opens at the nearest one that is.
  whenPickerOpens([&](conv::frmDir& d) {
    EXPECT_EQ(d.folder(), env.path("logs"));
    d.Cmd[1]->click();
  });
  EXPECT_EQ(conv::PickDir(nullptr, env.path("logs/typed/by hand"), ""), env.path("logs/typed/by hand"));
  qputenv("HOME", home);
}

TEST(frmDir, ChangesOfDriveAndFolder) {
  TestEnv env;
  env.writeFile("a/b/c.log", "x");
  conv::frmDir d(env.path("a/b"));
  // Up to "/": the drive list follows to the volume that holds it.
  QListWidget* folders = d.lists()->folders;
  folders->setCurrentRow(0);
  QTest::keyClick(folders, Qt::Key_Return);
  EXPECT_EQ(d.folder(), "/");
  EXPECT_NE(d.lists()->drives->currentIndex(), 0);
  // The home drive moves the folder list back to the home folder.
  d.lists()->drives->setCurrentIndex(0);
  emit d.lists()->drives->activated(0);
  EXPECT_EQ(d.folder(), conv::cleanFolder(QDir::homePath()));
}

TEST(frmDir, CreatesOneFolderInsideTheCurrentOne) {
  TestEnv env;
  const QString here = env.path("here");
  ASSERT_TRUE(QDir().mkpath(here));
  auto& p = env.prompter();
  conv::frmDir d(here);

  p.expectInput("ﾃﾞｨﾚｸﾄﾘ作成", QStringLiteral("My Logs"));
  d.Cmd[2]->click();
  EXPECT_EQ(p.asked().last().text, "新たに作成するﾃﾞｨﾚｸﾄﾘ名を入力");
  EXPECT_EQ(p.asked().last().defaultText, "");
  EXPECT_TRUE(QFileInfo(here + "/My Logs").isDir());
  QListWidget* folders = d.lists()->folders;
  ASSERT_GE(folderRow(folders, here + "/My Logs"), 0);
  EXPECT_EQ(folders->currentRow(), folderRow(folders, here + "/My Logs"));
  EXPECT_EQ(d.folder(), here);

  // Cancel or nothing typed: nothing happens.
  p.expectInput("ﾃﾞｨﾚｸﾄﾘ作成", std::nullopt);
  d.Cmd[2]->click();
  p.expectInput("ﾃﾞｨﾚｸﾄﾘ作成", QStringLiteral(""));
  d.Cmd[2]->click();

  // A name that leads out of the current folder is refused.
  for (const char* bad : {"../outside", "a/b", ".."}) {
    p.expectInput("ﾃﾞｨﾚｸﾄﾘ作成", QString::fromUtf8(bad));
    p.expectMessage("ﾃﾞｨﾚｸﾄﾘ作成", ui::ButtonOk, 30);
    d.Cmd[2]->click();
  }
  EXPECT_FALSE(QFileInfo::exists(env.path("outside")));
  EXPECT_FALSE(QFileInfo::exists(here + "/a"));

  // A folder that cannot be made: the run-time error report, and the picker stays.
  p.expectInput("ﾃﾞｨﾚｸﾄﾘ作成", QStringLiteral("My Logs"));
  p.expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonAbort, 32);
  d.Cmd[2]->click();
  EXPECT_TRUE(p.asked().last().text.contains(here + "/My Logs"));
  EXPECT_EQ(d.result(), 0);
  EXPECT_TRUE(p.allAnswered());
}

TEST(frmDir, AFolderThatGoesAwayOrCannotBeRead) {
  TestEnv env;
  env.writeFile("top/gone/x.log", "x");
  env.writeFile("top/closed/y.log", "x");
  conv::frmDir d(env.path("top/gone"));
  QDir(env.path("top/gone")).removeRecursively();
  d.lists()->refresh();
  EXPECT_EQ(d.folder(), env.path("top"));

  QFile::setPermissions(env.path("top/closed"), QFileDevice::Permissions());
  d.lists()->setPath(env.path("top/closed"));
  EXPECT_EQ(d.folder(), env.path("top/closed"));
  if (::geteuid() != 0) {
    EXPECT_EQ(d.lists()->files->count(), 0);
  }
  QFile::setPermissions(env.path("top/closed"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
