// What the settings window tells when a step around the conversion fails.
#include "converter/frmConv.h"
#include "converter/qt_conv_tray.h"

#include "common/settings_store.h"
#include "converter/autostart.h"
#include "converter/conv_settings.h"
#include "tests/support/conv_machine.h"
#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Fixed clock. The daily-run test moves now_ from one second before 3:00 to 3:00.
class StillClock : public conv::Clock {
 public:
  QDateTime now() const override { return now_; }
  QDateTime now_{QDate(2006, 1, 1), QTime(2, 0)};
};

class ConvFailures : public ::testing::Test {
 protected:
  ConvFailures() : reg(env.path("machine.ini")) {
    writeFakeConvlog(env.path("inetsrv"), "6.0.2600.1");
    QDir().mkpath(env.path("Logs/W3SVC1"));
    QDir().mkpath(env.path("prog"));
    reg.setIis("6", env.path("inetsrv"), env.path("Logs"));
  }
  // Starts the window with empty hooks and a tray that is always there, then waits for the
  // asynchronous version check to make it ready.
  std::unique_ptr<conv::frmConv> start() {
    auto w = std::make_unique<conv::frmConv>(
        conv::ConvPlaces{env.path("prog"), env.path("prog/pellimor"), env.path("win"), env.path("prog")},
        conv::ConvWindowHooks{}, clock, [] { return true; });
    w->startUp();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->formReady(); }, 10000));
    return w;
  }
  // Text of the status line lbMsg.
  static QString status(const std::unique_ptr<conv::frmConv>& w) {
    return w->findChild<QLabel*>(QStringLiteral("lbMsg"))->text();
  }

  TestEnv env;
  MachineRegistry reg;
  StillClock clock;
};

TEST_F(ConvFailures, AnAutoStartEntryThatCannotBeWrittenIsTold) {
  const auto w = start();
  // A folder standing at the autostart path makes writing the entry fail.
  ASSERT_TRUE(QDir().mkpath(conv::autostartPath() + "/in the way"));
  w->findChild<QComboBox*>(QStringLiteral("cmbTyp4"))->setCurrentIndex(0);
  w->findChild<QCheckBox*>(QStringLiteral("chkStart"))->setChecked(true);
  // Confirm still succeeds; only one message reports the failed write.
  env.prompter().expectMessage("Tavrin Convert", 1, 30);
  EXPECT_TRUE(w->confirm());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith("自動起動の設定を書き込めませんでした。"));
  EXPECT_TRUE(status(w).contains(conv::autostartPath()));
  // The settings themselves are saved and the program stays resident.
  EXPECT_EQ(conv::openConverterStore()->text("Settings", "starttp"), "1");
  EXPECT_FALSE(w->isVisible());

  // Removing the entry also fails while the folder stands at that path, with its own message.
  w->findChild<QCheckBox*>(QStringLiteral("chkStart"))->setChecked(false);
  env.prompter().expectMessage("Tavrin Convert", 1, 30);
  EXPECT_TRUE(w->confirm());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith("自動起動の設定を削除できませんでした。"));
}

TEST_F(ConvFailures, ADailyRunWhoseRecordCannotBeWrittenIsTold) {
  {
    auto s = conv::openConverterStore();
    s->write("Settings", "convtyp", "0");
    s->write("Settings", "convtimtp", "1");
    s->write("Settings", "convtime", "3:00:00");
    s->sync();
  }
  RecordingStarter starter;
  starter.endWatchedWith(sys::ProcessOutcome{sys::ProcessOutcome::Exited, 0, {}, {}});
  // The same blocking folder, placed at the run record's path.
  ASSERT_TRUE(QDir().mkpath(conv::RunLog::defaultPath() + "/in the way"));
  clock.now_ = QDateTime(QDate(2006, 1, 1), QTime(2, 59, 59));
  const auto w = start();
  ASSERT_TRUE(w->schedule().isActive());
  QSignalSpy messages(&w->tray(), &conv::ConvTray::messageShown);
  // Moving from 2:59:59 to 3:00 makes this tick start the daily run. The run ends cleanly, but its
  // record cannot be written.
  clock.now_ = QDateTime(QDate(2006, 1, 1), QTime(3, 0, 0));
  w->schedule().tick();
  EXPECT_TRUE(status(w).contains("変換の記録を書き込めませんでした")) << status(w).toStdString();
  ASSERT_EQ(messages.size(), 1);
  // The tray message's second argument names the record's path.
  EXPECT_TRUE(messages[0][1].toString().contains(conv::RunLog::defaultPath()));
}

}  // namespace
