/*
 * Drives the ping tool's two steps against a recording process starter and the test prompter.
 * PlanPing checks the request, asks for an output file when one is wanted, and answers Run,
 * StayOpen or Close. StartPing then launches the chosen program into a file, a terminal or a file
 * opened afterwards. RecordingStarter is given the names of the programs it treats as present and
 * records every launch for inspection.
 */
#include "analyzer/tools/ping_run.h"

#include "tests/support/recording_starter.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A save-dialog answer that picks the one given path.
ui::FileDialogResult picked(const QString& path) {
  ui::FileDialogResult r;
  r.cancelled = false;
  r.paths = {path};
  return r;
}

// Every program the tool may start, so no step fails because a program is missing.
const QStringList kAllPrograms{"ping", "traceroute", "x-terminal-emulator"};

class PingRunTest : public ::testing::Test {
 protected:
  TestEnv env;
  // The folder in which default output names are built.
  QString tempDir = env.path("tmp/");
};

}  // namespace

TEST_F(PingRunTest, FileOutputAsksForTheFileThenWritesItThroughThePipe) {
  RecordingStarter starter(kAllPrograms);
  const QString chosen = env.path("out/ping.txt");
  QDir().mkpath(env.path("out"));
  env.prompter().expectSaveFile(picked(chosen));
  // The third field is the flag that PingProgramCall takes (true, so no -n), and the fourth asks
  // for file output, which brings up the save dialog.
  const PingRequest r{PingMode::Ping, "192.168.0.1", true, true};
  const PingPlan plan = PlanPing(r, tempDir);
  ASSERT_EQ(plan.step, PingStep::Run);
  EXPECT_EQ(plan.outputPath, chosen);
  const ui::FileDialogRequest& asked = env.prompter().asked().at(0).dialog;
  // The dialog starts at the default name in tempDir, with the text filter as the first choice.
  EXPECT_EQ(asked.initialPath, tempDir + "Pg19216801.txt");
  EXPECT_EQ(asked.filter, "ﾃｷｽﾄ形式 (*.txt)|*.txt|全ての形式 (*.*)|*.*");
  EXPECT_EQ(asked.filterIndex, 1);

  // The output goes to the chosen file through the starter, and nothing is set to run once the
  // program ends.
  EXPECT_TRUE(StartPing(r, plan.outputPath, tempDir, {}));
  ASSERT_EQ(starter.started().size(), 1);
  const auto& s = starter.started().at(0);
  EXPECT_EQ(s.program, "ping");
  EXPECT_EQ(s.arguments, (QStringList{"-c", "4", "192.168.0.1"}));
  EXPECT_EQ(s.outputFile, chosen);
  EXPECT_FALSE(s.whenDone);
}

TEST_F(PingRunTest, NothingRunsWhenTheWindowMustStayOpenOrClose) {
  RecordingStarter starter(kAllPrograms);
  // Empty: closes without a word.
  EXPECT_EQ(PlanPing({PingMode::Ping, "", true, true}, tempDir).step, PingStep::Close);
  // Refused address: told why, before any dialog.
  env.prompter().expectMessage("ｱﾄﾞﾚｽ指定ｴﾗｰ", ui::ButtonOk, 30);
  EXPECT_EQ(PlanPing({PingMode::Trace, "-w 1 x", true, true}, tempDir).step, PingStep::StayOpen);
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith("ｱﾄﾞﾚｽの先頭に「-」は使えません。"));
  // The save dialog cancelled.
  env.prompter().expectSaveFile(ui::FileDialogResult{});
  // A default-built result counts as cancelled, so the window stays open.
  EXPECT_EQ(PlanPing({PingMode::Trace, "10.0.0.1", true, true}, tempDir).step, PingStep::StayOpen);
  // A file that cannot be written, even by the superuser.
  env.prompter().expectSaveFile(picked("/proc/tavrin-ping.txt"));
  env.prompter().expectMessage("ﾌｧｲﾙ出力ｴﾗｰ", ui::ButtonOk, 10);
  EXPECT_EQ(PlanPing({PingMode::Ping, "10.0.0.1", true, true}, tempDir).step, PingStep::StayOpen);
  // None of the refused plans started a program.
  EXPECT_TRUE(starter.started().isEmpty());
  EXPECT_TRUE(env.prompter().allAnswered());
}

TEST_F(PingRunTest, MissingProgramIsNamed) {
  RecordingStarter starter({"ping", "x-terminal-emulator"});
  env.prompter().expectMessage("実行ｴﾗｰ", ui::ButtonOk, 10);
  // A console trace needs traceroute, which this starter lacks, so the plan names it and keeps the
  // window open.
  EXPECT_EQ(PlanPing({PingMode::Trace, "10.0.0.1", true, false}, tempDir).step, PingStep::StayOpen);
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith("tracerouteが見つかりません。"));
}

TEST_F(PingRunTest, ConsoleRunsInATerminalThatStaysOpen) {
  RecordingStarter starter(kAllPrograms);
  const PingRequest r{PingMode::Trace, "10.0.0.1", true, false};
  ASSERT_EQ(PlanPing(r, tempDir).step, PingStep::Run);
  EXPECT_TRUE(StartPing(r, QString(), tempDir, {}));
  ASSERT_EQ(starter.started().size(), 1);
  const auto& s = starter.started().at(0);
  // The launch equals PingConsoleCall for the same mode, flag and address, and the terminal shows
  // the output, so no output file is set.
  const ProgramCall console = PingConsoleCall(PingMode::Trace, true, "10.0.0.1");
  EXPECT_EQ(s.program, console.program);
  EXPECT_EQ(s.arguments, console.arguments);
  EXPECT_TRUE(s.outputFile.isEmpty());
}

TEST_F(PingRunTest, WithoutATerminalTheOutputOpensFromAFile) {
  // Only ping is known, with no terminal, so the output goes to a default file in tempDir: Pg plus
  // 10001 from 10.0.0.1.
  RecordingStarter starter({"ping"});
  QList<QUrl> opened;
  const PingRequest r{PingMode::Ping, "10.0.0.1", false, false};
  // Before the run the user is told which file will hold the output.
  env.prompter().expectMessage("ﾌｧｲﾙ出力", ui::ButtonOk, 40);
  bool opens = true;
  EXPECT_TRUE(StartPing(r, QString(), tempDir, [&](const QUrl& u) {
    opened << u;
    return opens;
  }));
  EXPECT_TRUE(env.prompter().asked().last().text.contains(tempDir + "Pg10001.txt"));
  ASSERT_EQ(starter.started().size(), 1);
  const auto& s = starter.started().at(0);
  EXPECT_EQ(s.arguments, (QStringList{"-c", "4", "-n", "10.0.0.1"}));
  EXPECT_EQ(s.outputFile, tempDir + "Pg10001.txt");
  ASSERT_TRUE(s.whenDone);
  EXPECT_TRUE(opened.isEmpty());  // not before the program has ended
  // whenDone hands the file's URL to the opener callback once the program has ended.
  s.whenDone();
  EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(tempDir + "Pg10001.txt")}));
  EXPECT_TRUE(env.prompter().allAnswered());

  // Nothing on the desktop opens it: the user is told where the file is.
  opens = false;
  env.prompter().expectMessage("ｴﾗｰ", ui::ButtonOk, 10);
  s.whenDone();
  EXPECT_TRUE(env.prompter().allAnswered());
  EXPECT_TRUE(env.prompter().asked().last().text.startsWith(tempDir + "Pg10001.txt を開くプログラムを起動できません。"));
}

TEST_F(PingRunTest, AStartThatFailsIsReported) {
  RecordingStarter starter(kAllPrograms);
  // The next start fails with this message, which the error dialog shows after the program's name
  // and a CRLF.
  starter.failNext("No such file or directory");
  env.prompter().expectMessage("実行ｴﾗｰ", ui::ButtonOk, 10);
  // StartPing returns false when the start fails.
  EXPECT_FALSE(StartPing({PingMode::Ping, "10.0.0.1", true, false}, QString(), tempDir, {}));
  EXPECT_EQ(env.prompter().asked().last().text,
            "x-terminal-emulatorを起動できませんでした。\r\nNo such file or directory");
}
