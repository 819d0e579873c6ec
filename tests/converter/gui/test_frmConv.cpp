/*
 * These tests drive the converter settings window through its startup, confirm, tray and
 * daily-schedule paths. Each test runs against a temporary environment: a machine registry that
 * reports a server version and its folders, a fake converter program made by writeFakeConvlog, a
 * settings store seeded before the window starts, and a clock that the test sets by hand. The
 * fixture's hooks replace the folder picker and the manual-run dialog. They record how they were
 * called and answer with pickAnswer or manualResult. The last test checks the about box's title,
 * version line and OS line.
 */
#include "converter/frmAbout.h"
#include "converter/frmConv.h"
#include "converter/qt_conv_tray.h"

#include "common/settings_store.h"
#include "converter/autostart.h"
#include "tests/support/conv_machine.h"
#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fixed clock shared by the window and its schedule. Tests move now_ to step across a run time
// without waiting, for example from 2:59:59 to 3:00:00 and then call tick().
class FakeClock : public conv::Clock {
 public:
  QDateTime now() const override { return now_; }
  QDateTime now_{QDate(2006, 1, 1), QTime(2, 0)};
};

class ConvWindow : public ::testing::Test {
 protected:
  // The fake converter program in inetsrv reports the version string it is given. Logs/W3SVC1 must
  // exist because startup is expected to settle on it as the server's log folder, as the first
  // test checks through iisEnv().
  ConvWindow() : reg(env.path("machine.ini")) {
    writeFakeConvlog(env.path("inetsrv"), "6.0.2600.1");
    QDir().mkpath(env.path("Logs/W3SVC1"));
    QDir().mkpath(env.path("prog"));
    reg.setIis("6", env.path("inetsrv"), env.path("Logs"));
  }

  // Writes each pair under Settings and syncs, so the values are on disk before the window reads
  // them. It must therefore be called before start().
  void store(std::initializer_list<std::pair<const char*, QString>> values) {
    auto s = conv::openConverterStore();
    for (const auto& [k, v] : values) s->write("Settings", k, v);
    s->sync();
  }

  std::unique_ptr<conv::frmConv> start() {
    conv::ConvWindowHooks hooks;
    // Records the box's text and the program's own folder, two entries per call. It hands back
    // pickAnswer, or the box's text unchanged while pickAnswer is null.
    hooks.pickDir = [this](QWidget*, const QString& picked, const QString& own) {
      pickedWith << picked << own;
      return pickAnswer.isNull() ? picked : pickAnswer;
    };
    // Records the stored type and the kind passed in. It calls done only when manualResult is set,
    // so without a result the window never hears an ending.
    hooks.runManual = [this](QWidget*, const conv::ConvSettings& s, int kind, conv::ConvlogRunner&,
                             std::function<void(const conv::RunResult&)> done) {
      manualRuns << qMakePair(s.convtyp, kind);
      if (manualResult) done(*manualResult);
    };
    // The last argument says whether a tray is available. It reads trayThere at each call, so a
    // test can change the answer between tray retries.
    auto w = std::make_unique<conv::frmConv>(
        conv::ConvPlaces{env.path("prog"), env.path("prog/pellimor"), env.path("win"), env.path("prog")}, hooks, clock,
        [this] { return trayThere; });
    w->startUp();
    // startUp returns before the window is ready, because the version check ends in the event
    // loop. This waits up to ten seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->formReady(); }, 10000));
    return w;
  }

  // Finds a control by object name. When none is found, it adds a non-fatal failure and returns
  // null.
  template <class T>
  static T* child(const std::unique_ptr<conv::frmConv>& w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) ADD_FAILURE() << "no control " << name;
    return c;
  }
  static QString text(const std::unique_ptr<conv::frmConv>& w, const char* name) {
    return child<QLabel>(w, name)->text();
  }

  TestEnv env;
  MachineRegistry reg;
  FakeClock clock;
  bool trayThere = true;
  // Two entries per picker call: the box's text, then the program's own folder.
  QStringList pickedWith;
  QString pickAnswer;
  QList<QPair<int, int>> manualRuns;
  // Left empty, the manual-run hook never calls done.
  std::optional<conv::RunResult> manualResult;
};

TEST_F(ConvWindow, StartUpFillsTheFramesFromTheStoredSettingsAndGoesToTheTray) {
  // logloctp 1, convloctp 0, convtimtp 1, exeloctp 0 and starttp 1 select optLog1, optConv0,
  // optTime1, optExe0 and a checked chkStart. convtyp 4 becomes index 4 of the shown type list.
  store({{"convtyp", "4"}, {"logloctp", "1"}, {"loglocate", env.path("own")}, {"convloctp", "0"},
         {"convtimtp", "1"}, {"convtime", "9:30:00"}, {"exeloctp", "0"}, {"starttp", "1"}});
  const auto w = start();
  EXPECT_TRUE(w->formReady());
  EXPECT_TRUE(child<QRadioButton>(w, "optLog1")->isChecked());
  EXPECT_EQ(child<QLineEdit>(w, "txtLog")->text(), env.path("own"));
  EXPECT_TRUE(child<QLineEdit>(w, "txtLog")->isEnabled());
  EXPECT_EQ(text(w, "lbLogDir"), "");
  EXPECT_TRUE(child<QRadioButton>(w, "optConv0")->isChecked());
  EXPECT_FALSE(child<QLineEdit>(w, "txtConv")->isEnabled());
  EXPECT_EQ(text(w, "lbConvDir"), "(ﾛｸﾞﾌｧｲﾙ場所)/convlog内");
  EXPECT_TRUE(child<QRadioButton>(w, "optTime1")->isChecked());
  // The stored 9:30:00 is shown without its seconds.
  EXPECT_EQ(child<QLineEdit>(w, "txtGo")->text(), "9:30");
  // The clock stands at 2:00, before 9:30, so the next run falls on the clock's own day.
  EXPECT_EQ(text(w, "lbNextRun"), "次回処理日：06/01/01");
  EXPECT_TRUE(child<QRadioButton>(w, "optExe0")->isChecked());
  EXPECT_EQ(text(w, "lbExeDir"), env.path("inetsrv"));
  EXPECT_TRUE(child<QCheckBox>(w, "chkStart")->isChecked());

  // Version 6 from the registry and from the fake program puts the window on kind 1. Kind 1 shows
  // the cmbTyp4 list and hides cmbTyp3.
  EXPECT_EQ(w->iisEnv().IisLogDir, env.path("Logs/W3SVC1"));
  EXPECT_EQ(w->convKind(), 1);
  EXPECT_EQ(child<QComboBox>(w, "cmbVer")->currentIndex(), 1);
  EXPECT_FALSE(child<QComboBox>(w, "cmbTyp4")->isHidden());
  EXPECT_TRUE(child<QComboBox>(w, "cmbTyp3")->isHidden());
  EXPECT_EQ(child<QComboBox>(w, "cmbTyp4")->currentIndex(), 4);
  EXPECT_EQ(text(w, "lbConv"), "EXyymmdd.log --> EXyymmdd.log.ncsa.dns");
  EXPECT_EQ(text(w, "lbMsg"), "ﾊﾞｰｼﾞｮﾝ情報 ： IIS Ver.6 / convlog Ver.6");

  // A stored type sends the window into the tray and starts the schedule with the stored log
  // folder and time.
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->tray().isShown());
  EXPECT_TRUE(w->schedule().isActive());
  EXPECT_EQ(w->schedule().job().logDir, env.path("own"));
  EXPECT_EQ(w->schedule().job().runTime, QTime(9, 30));
}

TEST_F(ConvWindow, WithoutATypeTheWindowStaysAndCannotConfirm) {
  const auto w = start();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->schedule().isActive());
  auto* ok = child<QPushButton>(w, "cmdConfirm");
  auto* manual = child<QPushButton>(w, "cmdManual");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_FALSE(manual->isEnabled());
  EXPECT_EQ(text(w, "lbConv"), "");

  // Choosing any type enables both buttons and shows that type's file naming.
  child<QComboBox>(w, "cmbTyp4")->setCurrentIndex(1);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_TRUE(manual->isEnabled());
  EXPECT_EQ(text(w, "lbConv"), "NCyymmdd.log --> NCyymmdd.log.dns");

  // Another kind shows its own list, with the stored type (none) selected.
  child<QComboBox>(w, "cmbVer")->setCurrentIndex(0);
  EXPECT_EQ(w->convKind(), 0);
  EXPECT_FALSE(child<QComboBox>(w, "cmbTyp3")->isHidden());
  EXPECT_TRUE(child<QComboBox>(w, "cmbTyp4")->isHidden());
  // The other list has no stored type, so confirm is disabled again.
  EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ConvWindow, AMachineWithoutTheServerIsWarnedAbout) {
  reg.setIis("", "", "");
  // Primes the prompter for exactly one warning. Its text then stays in the status line in red,
  // and the window stays on screen.
  env.prompter().expectMessage("環境警告", 1, 40);
  const auto w = start();
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_TRUE(env.prompter().asked()[0].text.startsWith("このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。"));
  EXPECT_EQ(text(w, "lbMsg"), env.prompter().asked()[0].text);
  EXPECT_TRUE(child<QLabel>(w, "lbMsg")->styleSheet().contains("red"));
  EXPECT_TRUE(w->isVisible());
}

// A machine whose log folder is still to be set: convlog is asked all the same, and its
// version decides the types offered.
TEST_F(ConvWindow, ConvlogFoundDecidesTheTypesWhileTheLogFolderIsMissing) {
  // The registry names a version and the program folder but no log folder.
  reg.setIis("6", env.path("inetsrv"), "");
  env.prompter().expectMessage("環境警告", 1, 40);
  const auto w = start();
  EXPECT_TRUE(env.prompter().asked()[0].text.startsWith("このPCにはIIS(PWS)のﾛｸﾞ設定がありません。"));
  EXPECT_EQ(w->convKind(), 1);
  EXPECT_EQ(child<QComboBox>(w, "cmbVer")->currentIndex(), 1);
  EXPECT_FALSE(child<QComboBox>(w, "cmbTyp4")->isHidden());
  EXPECT_FALSE(QDir(env.path("Logs/convlog")).exists());  // nothing made before 確定
}

// 確定 with another convlog folder asks that convlog for its version.
TEST_F(ConvWindow, TheVersionIsAskedAgainForTheConfirmedFolder) {
  // A second fake program in own reports an older version.
  writeFakeConvlog(env.path("own"), "4.02.0622");
  const auto w = start();
  EXPECT_EQ(text(w, "lbMsg"), "ﾊﾞｰｼﾞｮﾝ情報 ： IIS Ver.6 / convlog Ver.6");
  child<QComboBox>(w, "cmbTyp4")->setCurrentIndex(0);
  child<QRadioButton>(w, "optExe1")->setChecked(true);
  child<QLineEdit>(w, "txtExe")->setText(env.path("own"));
  ASSERT_TRUE(w->confirm());
  // The version is asked again asynchronously after confirm, hence the wait for the status line to
  // end in Ver.4.02.
  EXPECT_TRUE(QTest::qWaitFor([&] { return text(w, "lbMsg").endsWith("Ver.4.02"); }, 10000)) << text(w, "lbMsg").toStdString();
  // The converter path is the chosen folder plus /convlog.
  EXPECT_EQ(w->envCheck().convlogPath, env.path("own/convlog"));
}

TEST_F(ConvWindow, ConfirmWritesTheSettingsAndGoesToTheTray) {
  const auto w = start();
  EXPECT_FALSE(QDir(env.path("Logs/W3SVC1/convlog")).exists());  // made by 確定, not by the start
  auto* go = child<QLineEdit>(w, "txtGo");
  child<QComboBox>(w, "cmbTyp4")->setCurrentIndex(5);  // a W3C extended type: the run waits until 9:30
  EXPECT_EQ(go->text(), "9:30");
  EXPECT_FALSE(go->toolTip().isEmpty());
  child<QRadioButton>(w, "optTime1")->setChecked(true);
  EXPECT_TRUE(go->isEnabled());
  child<QCheckBox>(w, "chkStart")->setChecked(true);
  // Confirm hides the window, starts the schedule and writes the settings.
  child<QPushButton>(w, "cmdConfirm")->click();

  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->schedule().isActive());
  const auto s = conv::openConverterStore();
  // The written values are the chosen index 5 and logloctp 0 with the server's log folder.
  // convlocate is that folder's convlog subfolder, and the time is stored with seconds added.
  EXPECT_EQ(s->text("Settings", "convtyp"), "5");
  EXPECT_EQ(s->text("Settings", "logloctp"), "0");
  EXPECT_EQ(s->text("Settings", "loglocate"), env.path("Logs/W3SVC1"));
  EXPECT_EQ(s->text("Settings", "convlocate"), env.path("Logs/W3SVC1/convlog"));
  EXPECT_EQ(s->text("Settings", "convtimtp"), "1");
  EXPECT_EQ(s->text("Settings", "convtime"), "9:30:00");
  EXPECT_EQ(s->text("Settings", "exelocate"), env.path("inetsrv"));
  EXPECT_EQ(s->text("Settings", "starttp"), "1");
  // The converted folder and the autostart entry both exist only after confirm.
  EXPECT_TRUE(QDir(env.path("Logs/W3SVC1/convlog")).exists());
  EXPECT_TRUE(QFile::exists(conv::autostartPath()));
  EXPECT_EQ(text(w, "lbNextRun"), "次回処理日：06/01/01");

  // Shown again from the tray: the daily checks stop while the window is on screen.
  emit w->tray().leftClicked();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->schedule().isActive());
  // Turning off autostart and the daily time, then confirming, removes the entry and leaves the
  // schedule stopped.
  child<QCheckBox>(w, "chkStart")->setChecked(false);
  child<QRadioButton>(w, "optTime0")->setChecked(true);
  EXPECT_EQ(text(w, "lbNextRun"), "");
  child<QPushButton>(w, "cmdConfirm")->click();
  EXPECT_FALSE(QFile::exists(conv::autostartPath()));
  EXPECT_FALSE(w->schedule().isActive());
}

TEST_F(ConvWindow, ARefusalLeavesTheSettingsUnwrittenAndMovesToTheControl) {
  const auto w = start();
  child<QComboBox>(w, "cmbTyp4")->setCurrentIndex(0);
  child<QRadioButton>(w, "optExe1")->setChecked(true);
  auto* exe = child<QLineEdit>(w, "txtExe");
  EXPECT_EQ(exe->text(), env.path("inetsrv"));  // an empty box starts at the server's folder
  exe->setText(env.path("Logs"));
  // exe now names a folder with no converter program. Confirm fails with one warning and writes
  // nothing.
  env.prompter().expectMessage("convlog 未検出", 1, 10);
  EXPECT_FALSE(w->confirm());
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(conv::openConverterStore()->contains("Settings", "convtyp"));

  child<QRadioButton>(w, "optLog1")->setChecked(true);
  // A box holding only spaces counts as unset.
  child<QLineEdit>(w, "txtLog")->setText("  ");
  env.prompter().expectMessage("未設定", 1, 10);
  EXPECT_FALSE(w->confirm());
  EXPECT_EQ(env.prompter().asked().last().text, "ﾛｸﾞﾌｧｲﾙの場所が未設定です。");
}

TEST_F(ConvWindow, FolderPickerAndManualConversionThroughTheirHooks) {
  const auto w = start();
  child<QComboBox>(w, "cmbTyp4")->setCurrentIndex(3);
  child<QRadioButton>(w, "optConv1")->setChecked(true);
  pickAnswer = env.path("picked");
  child<QPushButton>(w, "cmdRefConv")->click();
  // The hook got Logs/W3SVC1 as the box's text and the program folder as its own folder. Its
  // answer fills txtConv.
  EXPECT_EQ(pickedWith, QStringList({env.path("Logs/W3SVC1"), env.path("prog")}));
  EXPECT_EQ(child<QLineEdit>(w, "txtConv")->text(), env.path("picked"));

  conv::RunResult failed;
  failed.start = QDateTime(QDate(2006, 1, 2), QTime(10, 0));
  // Exit code 2 makes a failed run. Its statusText goes to the status line in red and to the end
  // of the tray tip.
  failed.outcome = {sys::ProcessOutcome::Exited, 2, {}, {}};
  manualResult = failed;
  child<QPushButton>(w, "cmdManual")->click();
  ASSERT_EQ(manualRuns.size(), 1);
  // The hook saw type 3 and kind 1.
  EXPECT_EQ(manualRuns[0], qMakePair(3, 1));
  EXPECT_EQ(w->settings().convlocate, env.path("picked"));  // checked before the window opened
  EXPECT_TRUE(QDir(env.path("picked")).exists());
  EXPECT_EQ(text(w, "lbMsg"), failed.statusText());
  EXPECT_TRUE(child<QLabel>(w, "lbMsg")->styleSheet().contains("red"));
  EXPECT_TRUE(w->tray().tip().endsWith(failed.statusText()));
  EXPECT_FALSE(conv::openConverterStore()->contains("Settings", "convtyp"));  // only "確定" writes
}

TEST_F(ConvWindow, AFailedDailyRunIsShownInTheStatusLineAndTheTray) {
  // Stored type 0 with a daily run at 3:00.
  store({{"convtyp", "0"}, {"convtimtp", "1"}, {"convtime", "3:00:00"}});
  RecordingStarter starter;
  // Every watched process ends with exit code 1 and an error text.
  starter.endWatchedWith(sys::ProcessOutcome{sys::ProcessOutcome::Exited, 1, {}, "no such file"});
  clock.now_ = QDateTime(QDate(2006, 1, 1), QTime(2, 59, 59));
  const auto w = start();  // the recorded version check answers nothing: the kind follows the server
  ASSERT_TRUE(w->schedule().isActive());
  QSignalSpy messages(&w->tray(), &conv::ConvTray::messageShown);
  clock.now_ = QDateTime(QDate(2006, 1, 1), QTime(3, 0, 0));
  // At exactly 3:00 the tick starts a second process after the startup version check. That process
  // gets one named log file from the clock's day, and the failure naming that file reaches the
  // status line, the tray tip and one tray message.
  w->schedule().tick();
  ASSERT_EQ(starter.started().size(), 2);
  EXPECT_TRUE(starter.started().last().arguments.last().endsWith("/IN051231.log"));
  EXPECT_TRUE(text(w, "lbMsg").contains("IN051231.log"));
  EXPECT_TRUE(w->tray().tip().contains("IN051231.log"));
  ASSERT_EQ(messages.size(), 1);
}

// The start does not wait for convlog's version: the event loop runs on, and the window
// goes to the tray once the program has answered.
TEST_F(ConvWindow, StartUpGoesOnWhenConvlogHasAnswered) {
  store({{"convtyp", "0"}});
  RecordingStarter starter;
  conv::frmConv w(conv::ConvPlaces{env.path("prog"), env.path("prog/pellimor"), env.path("win"), env.path("prog")},
                  conv::ConvWindowHooks{}, clock, [] { return true; });
  // startUpDone is expected to fire once, and only after the version check has answered.
  QSignalSpy done(&w, &conv::frmConv::startUpDone);
  w.startUp();
  // Only the version check has started, with --version as its sole argument.
  ASSERT_EQ(starter.started().size(), 1);
  EXPECT_EQ(starter.started()[0].arguments, QStringList{"--version"});
  // After 50 ms of event loop, nothing is ready and no tray is shown.
  QTest::qWait(50);
  EXPECT_FALSE(w.formReady());
  EXPECT_FALSE(w.tray().isShown());

  // Feeding the version text and a zero exit completes startup. The leading 4.02 of 4.02.0622
  // becomes the version.
  starter.started()[0].watch.output("4.02.0622\n");
  starter.started()[0].watch.done(sys::ProcessOutcome{sys::ProcessOutcome::Exited, 0, {}, {}});
  ASSERT_EQ(done.size(), 1);
  EXPECT_TRUE(w.formReady());
  EXPECT_TRUE(w.tray().isShown());
  EXPECT_EQ(w.envCheck().convlogVersion, 4.02);
  EXPECT_EQ(w.findChild<QLabel*>("lbMsg")->text(), "ﾊﾞｰｼﾞｮﾝ情報 ： IIS Ver.6 / convlog Ver.4.02");
}

TEST_F(ConvWindow, WithoutATrayTheWindowWaitsMinimizedUntilTheTrayComes) {
  store({{"convtyp", "0"}});
  // With no tray, the window parks minimized and the tray keeps retrying.
  trayThere = false;
  const auto w = start();
  EXPECT_TRUE(w->parkedMinimized());
  EXPECT_TRUE(w->isMinimized());
  EXPECT_TRUE(w->tray().isRetrying());
  trayThere = true;
  // A retry that finds the tray shows it, hides the window and ends parking.
  w->tray().retryNow();
  EXPECT_TRUE(w->tray().isShown());
  EXPECT_FALSE(w->tray().isRetrying());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->parkedMinimized());
}

TEST_F(ConvWindow, TheTrayGivesUpAfterItsRetries) {
  store({{"convtyp", "0"}});
  trayThere = false;
  const auto w = start();
  // After retryCount retries the tray stops trying, and the window stays minimized.
  for (int i = 0; i < conv::ConvTray::retryCount(); ++i) w->tray().retryNow();
  EXPECT_FALSE(w->tray().isRetrying());
  EXPECT_TRUE(w->isMinimized());
  w->showNormal();  // the user opens it: the settings are on screen
  EXPECT_FALSE(w->parkedMinimized());
}

TEST_F(ConvWindow, TheRunTimeBoxHoldsOnlyATime) {
  const auto w = start();
  // The window must be active for the focus checks below. Checking optTime1 moves focus into
  // txtGo.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  child<QRadioButton>(w, "optTime1")->setChecked(true);
  auto* go = child<QLineEdit>(w, "txtGo");
  ASSERT_TRUE(go->hasFocus());

  // A bare number is refused on Return with one message, and focus stays in the box.
  go->setText("300");
  env.prompter().expectMessage("Tavrin Convert", 1, 0);
  QTest::keyClick(go, Qt::Key_Return);
  EXPECT_TRUE(go->hasFocus());

  // An out-of-range time is refused when focus leaves. The box reverts to 3:00 and takes focus
  // back.
  go->setText("25:00");
  env.prompter().expectMessage("Tavrin Convert", 1, 0);
  child<QComboBox>(w, "cmbVer")->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(go->text(), "3:00");
  EXPECT_TRUE(go->hasFocus());
  EXPECT_EQ(env.prompter().asked().last().text, "ここには時刻を入力してください。");

  go->setText("4:45");
  QTest::keyClick(go, Qt::Key_Return);  // a time: on to the next control, nothing asked
  EXPECT_FALSE(go->hasFocus());
  EXPECT_EQ(env.prompter().asked().size(), 2);
}

TEST_F(ConvWindow, ClosingOrTheExitEntriesEndTheProgram) {
  const auto w = start();
  QSignalSpy ended(w.get(), &conv::frmConv::programEnded);
  // Closing emits programEnded once and takes the tray away.
  w->close();
  EXPECT_EQ(ended.size(), 1);
  EXPECT_FALSE(w->tray().isShown());
  w->tray().exitAction()->trigger();
  child<QPushButton>(w, "cmdEnd")->click();
  // Close, the tray's exit action and cmdEnd each emit once, three in all.
  EXPECT_EQ(ended.size(), 3);
}

TEST(ConvAbout, VersionAndOperatingSystemLines) {
  conv::frmAbout about(nullptr);
  EXPECT_EQ(about.windowTitle(), "ﾊﾞｰｼﾞｮﾝ情報");
  // The version line joins the three build version macros.
  EXPECT_EQ(about.versionLabel()->text(),
            QString("Ver. %1.%2.%3").arg(TAVRIN_VERSION_MAJOR).arg(TAVRIN_VERSION_MINOR).arg(TAVRIN_VERSION_PATCH));
  // On this platform the OS line starts with "OS : Linux ".
  EXPECT_TRUE(about.osLabel()->text().startsWith("OS : Linux ")) << about.osLabel()->text().toStdString();
}

}  // namespace
