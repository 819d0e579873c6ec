/*
 * These tests cover the manual conversion dialog frmLog. It opens with the stored type selected in
 * the table for its kind and preselects a matching file pattern in cmbKnd. It lists the log
 * folder's files that match and, on OK, starts the converter through ConvlogRunner, which
 * RecordingStarter captures instead of running. Opt chooses between selected files and all files
 * of a kind; the all-files kind disables both options. Selected files run one at a time in list
 * order while the dialog stays locked, and each run emits conversionDone.
 */
#include "converter/file_kinds.h"
#include "converter/frmLog.h"
#include "converter/qt_dir_lists.h"

#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A clean exit with code 0.
const sys::ProcessOutcome kDone{sys::ProcessOutcome::Exited, 0, {}, {}};

// A log folder with files of every kind, and the settings that point at it.
struct LogFolder {
  // Names in mixed case, a non-log file, a hidden file and a file in a subfolder, so each filter
  // shows what it keeps. The converted folder is Logs/convlog.
  explicit LogFolder(TestEnv& env) {
    for (const char* name : {"IN051229.log", "in051230.log", "IN051231.LOG", "nc051231.log", "ex051231.log",
                             "readme.txt", ".hidden.log", "sub/in0101.log"})
      env.writeFile(QStringLiteral("Logs/") + QLatin1String(name), "x");
    settings.loglocate = env.path("Logs");
    settings.convlocate = env.path("Logs/convlog");
  }
  conv::ConvSettings settings;
};

QStringList shown(const QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

QStringList lastArguments(const RecordingStarter& s) {
  // Empty when nothing has started.
  return s.started().isEmpty() ? QStringList() : s.started().last().arguments;
}

TEST(frmLog, OpensWithTheStoredTypeAndItsFiles) {
  TestEnv env;
  LogFolder logs(env);
  logs.settings.convtyp = 4;
  conv::ConvlogRunner runner("/opt/tavrin");
  // KindIis4 offers seven types. Stored type 4 is selected, and its naming shows in lbConv.
  conv::frmLog w(logs.settings, conv::KindIis4, runner);
  EXPECT_EQ(w.windowTitle(), "ﾛｸﾞﾌｧｲﾙをｺﾝﾊﾞｰﾄ");
  EXPECT_EQ(w.lbTyp->text(), "IIS4以降：");
  ASSERT_EQ(w.cmbTp->count(), 7);
  EXPECT_EQ(w.cmbTp->currentIndex(), 4);
  EXPECT_EQ(w.lbConv->text(), "EXyymmdd.log --> EXyymmdd.log.ncsa.dns");
  EXPECT_EQ(w.cmbKnd->count(), 5);
  EXPECT_EQ(w.cmbKnd->currentIndex(), 2);  // W3C extended types: ex*.log
  EXPECT_TRUE(w.Opt[0]->isChecked());
  EXPECT_EQ(w.lists()->path(), env.path("Logs"));
  // Only the ex file matches. Neither the subfolder's file nor the hidden file is listed.
  EXPECT_EQ(shown(w.lists()->files), QStringList{"ex051231.log"});
  EXPECT_EQ(w.lists()->files->selectionMode(), QAbstractItemView::ExtendedSelection);

  // The NCSA type preselects nc*.log; IIS log files are found whatever their case.
  w.cmbTp->setCurrentIndex(1);
  EXPECT_EQ(w.lbConv->text(), "NCyymmdd.log --> NCyymmdd.log.dns");
  EXPECT_EQ(w.cmbKnd->currentIndex(), 1);
  EXPECT_EQ(shown(w.lists()->files), QStringList{"nc051231.log"});
  w.cmbTp->setCurrentIndex(0);
  // The IN pattern keeps all three names whatever their case, in name order.
  EXPECT_EQ(shown(w.lists()->files), (QStringList{"IN051229.log", "in051230.log", "IN051231.LOG"}));

  // "全て" takes the file list out of play; "個別選択" puts it back.
  w.Opt[1]->click();
  EXPECT_FALSE(w.lists()->files->isEnabled());
  w.Opt[0]->click();
  EXPECT_TRUE(w.lists()->files->isEnabled());

  // The older convlog's table, and a change of folder shows that folder's files.
  logs.settings.convtyp = 1;
  // KindIis3's table has six types, and its type 1 preselects pattern 1. Pattern 0 in the
  // subfolder finds its short-named file.
  conv::frmLog old(logs.settings, conv::KindIis3, runner);
  EXPECT_EQ(old.lbTyp->text(), "IIS3ﾀｲﾌﾟ：");
  EXPECT_EQ(old.cmbTp->count(), 6);
  EXPECT_EQ(old.cmbKnd->currentIndex(), 1);
  old.cmbKnd->setCurrentIndex(0);
  old.lists()->setPath(env.path("Logs/sub"));
  EXPECT_EQ(shown(old.lists()->files), QStringList{"in0101.log"});
}

TEST(frmLog, AllFilesGreysBothOptionsAndConvertsSingleFiles) {
  TestEnv env;
  LogFolder logs(env);
  logs.settings.convtyp = 0;
  RecordingStarter starter;
  starter.endWatchedWith(kDone);
  conv::ConvlogRunner runner("/opt/tavrin");
  conv::frmLog w(logs.settings, conv::KindIis4, runner);
  w.Opt[1]->click();
  // The all-files kind forces Opt[0] on and disables both options. The file list stays usable.
  w.cmbKnd->setCurrentIndex(conv::kAllFilesKind);
  EXPECT_TRUE(w.Opt[0]->isChecked());
  EXPECT_FALSE(w.Opt[0]->isEnabled());
  EXPECT_FALSE(w.Opt[1]->isEnabled());
  EXPECT_TRUE(w.lists()->files->isEnabled());
  EXPECT_EQ(shown(w.lists()->files),
            (QStringList{"ex051231.log", "IN051229.log", "in051230.log", "IN051231.LOG", "nc051231.log", "readme.txt"}));

  // No file chosen: refused, the window stays.
  env.prompter().expectMessage("実行不可", ui::ButtonOk, 40);
  w.Cmd[0]->click();
  EXPECT_EQ(env.prompter().asked().last().text, "ﾌｧｲﾙが選択されていません");
  EXPECT_TRUE(starter.started().isEmpty());
  EXPECT_EQ(w.result(), 0);

  // Row 5 is readme.txt. One run starts with that path as its last argument, and the dialog is
  // accepted.
  w.lists()->files->item(5)->setSelected(true);
  w.Cmd[0]->click();
  ASSERT_EQ(starter.started().size(), 1);
  EXPECT_EQ(lastArguments(starter).last(), env.path("Logs/readme.txt"));
  EXPECT_EQ(w.result(), QDialog::Accepted);

  // Any other kind gives both options back.
  conv::frmLog again(logs.settings, conv::KindIis4, runner);
  again.cmbKnd->setCurrentIndex(conv::kAllFilesKind);
  // Leaving the all-files kind re-enables both options.
  again.cmbKnd->setCurrentIndex(3);
  EXPECT_TRUE(again.Opt[0]->isEnabled() && again.Opt[1]->isEnabled());
}

TEST(frmLog, AllOfAKindIsOnePatternHandedOnUnexpanded) {
  TestEnv env;
  LogFolder logs(env);
  logs.settings.convtyp = 6;
  conv::setZoneText("+0900");
  RecordingStarter starter;
  starter.endWatchedWith(kDone);
  conv::ConvlogRunner runner("/opt/tavrin");
  // The root folder gives /ex*.log, not //ex*.log.
  for (const QString& folder : {env.path("Logs"), QStringLiteral("/")}) {
    conv::frmLog w(logs.settings, conv::KindIis4, runner);
    QList<conv::RunResult> done;
    QObject::connect(&w, &conv::frmLog::conversionDone, [&](const conv::RunResult& r) { done << r; });
    w.lists()->setPath(folder);
    w.Opt[1]->click();
    const qsizetype before = starter.started().size();
    w.Cmd[0]->click();
    ASSERT_EQ(starter.started().size(), before + 1);
    const QString expected = (folder == "/" ? QString() : folder) + "/ex*.log";
    EXPECT_EQ(lastArguments(starter).last(), expected);
    ASSERT_EQ(done.size(), 1);
    // The command text joins the runner's folder and program name, the options for type 6, the
    // converted folder and the pattern.
    EXPECT_EQ(done[0].command.text, "/opt/tavrin/convlog -ie -d -t none -o " + logs.settings.convlocate + " " + expected);
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
}

TEST(frmLog, SelectedFilesRunInListOrderOneAfterAnother) {
  TestEnv env;
  LogFolder logs(env);
  logs.settings.convtyp = 0;
  RecordingStarter starter;  // each conversion runs until the test ends it
  conv::ConvlogRunner runner("/opt/tavrin");
  conv::frmLog w(logs.settings, conv::KindIis4, runner);
  w.show();
  ASSERT_EQ(w.lists()->files->count(), 3);
  // Selected in the order 2, 0, 1, but the runs follow list order.
  for (int row : {2, 0, 1}) w.lists()->files->item(row)->setSelected(true);
  int heard = 0;
  QObject::connect(&w, &conv::frmLog::conversionDone, [&] { ++heard; });

  int ended = 0;
  QTimer ender;
  ender.setInterval(5);
  // Every 5 ms the timer ends the running process, but only once one more process has started than
  // has ended. It first checks that the dialog is locked, ignores reject and close, and has heard
  // one conversionDone per ended run.
  QObject::connect(&ender, &QTimer::timeout, [&] {
    if (starter.started().size() != ended + 1) return;
    // Only the running conversion has started, and the window cannot be used meanwhile.
    EXPECT_FALSE(w.Cmd[0]->isEnabled());
    EXPECT_FALSE(w.Cmd[1]->isEnabled());
    EXPECT_FALSE(w.cmbTp->isEnabled());
    w.reject();
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(heard, ended);
    starter.started()[ended++].watch.done(kDone);
  });
  ender.start();
  w.Cmd[0]->click();  // returns at once: the conversions end in the event loop
  // The dialog closes itself after the last run ends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }));
  ender.stop();

  ASSERT_EQ(starter.started().size(), 3);
  EXPECT_EQ(heard, 3);
  const QStringList names{"IN051229.log", "in051230.log", "IN051231.LOG"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(starter.started()[i].arguments.last(), env.path("Logs/") + names[i]);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());
}

TEST(frmLog, CancelConvertsNothing) {
  TestEnv env;
  LogFolder logs(env);
  logs.settings.convtyp = 0;
  RecordingStarter starter;
  conv::ConvlogRunner runner("/opt/tavrin");
  conv::frmLog w(logs.settings, conv::KindIis4, runner);
  w.lists()->files->item(0)->setSelected(true);
  // Cancel rejects the dialog and starts nothing, even with a file selected.
  w.Cmd[1]->click();
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_TRUE(starter.started().isEmpty());
}

}  // namespace
