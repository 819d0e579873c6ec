// The reading thread and the storing loop hand a failed read back and forth: the run
// reports it, and reading resumes only on Retry. These tests drive that through a log
// device whose reading fails part way.

#include "analyzer/store/import_run.h"
#include "common/run_errors.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <QIODevice>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

namespace {

using fixture::line;

// A log whose reading fails `failures` times in a row once `failAt` bytes have been read,
// then reads on as if nothing had happened.
class FailingLog : public QIODevice {
 public:
  FailingLog(QByteArray bytes, qint64 failAt, int failures)
      : bytes_(std::move(bytes)), failAt_(failAt), failures_(failures) {}
  bool isSequential() const override { return true; }
  qint64 size() const override { return bytes_.size(); }
  qint64 bytesAvailable() const override { return bytes_.size() - offset_ + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (offset_ == failAt_ && failures_ > 0) {
      --failures_;
      setErrorString(QStringLiteral("入出力エラー"));
      return -1;
    }
    qint64 n = std::min(maxSize, bytes_.size() - offset_);
    if (offset_ < failAt_) n = std::min(n, failAt_ - offset_);
    std::memcpy(data, bytes_.constData() + offset_, size_t(n));
    offset_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 offset_ = 0, failAt_;
  int failures_;
};

// Runs the import on a thread of its own. A broken handshake leaves the reading thread
// and the run waiting for each other forever; that is reported and ends the test program
// here, since nothing can wake either of them.
RunResult importOrHang(Session& s, const QString& path, const LogOpener& open, ImportObserver& o) {
  std::promise<RunResult> done;
  std::future<RunResult> result = done.get_future();
  std::thread run([&] { done.set_value(ImportLogs(s, s.workDbPath(), {path}, o, open)); });
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the import still waits 30 s after a failed read: the reading thread and the run wait for each other";
    std::fflush(stdout);
    std::_Exit(1);
  }
  run.join();
  return result.get();
}

TEST(LinePump, AFailedReadIsReportedWithFileAndLineAndAnsweredAsAsked) {
  const QByteArray lines = line("1.1.1.1", "1/2/03", "0:00:01", "/a") + line("1.1.1.2", "1/2/03", "0:00:02", "/b") +
                           line("1.1.1.3", "1/2/03", "0:00:03", "/c") + line("1.1.1.4", "1/2/03", "0:00:04", "/d");
  // Reading fails in the middle of the third line.
  const qint64 failAt = lines.indexOf("1.1.1.3") + 10;
  struct Case {
    const char* name;
    int failures;              // failed reads in a row
    std::vector<int> answers;  // buttons pressed, one per failed read
    RunEnd end;
    int rows;  // rows in the work database afterwards
  } cases[] = {
      {"Retry reads on", 1, {ui::ButtonRetry}, RunEnd::Completed, 4},
      {"Retry again after a second failure", 2, {ui::ButtonRetry, ui::ButtonRetry}, RunEnd::Completed, 4},
      {"Ignore ends the file and keeps its rows", 1, {ui::ButtonIgnore}, RunEnd::Completed, 2},
      {"Abort ends the run", 1, {ui::ButtonAbort}, RunEnd::Aborted, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnv env;
    Session s = fixture::session(env);
    const QString path = env.writeFile("ex0102.log", lines);  // the file check reads it from disk
    for (int a : c.answers) env.prompter().expectMessage("実行時ｴﾗｰが発生しました", a, 32);
    const LogOpener open = [&](const QString&) { return std::make_unique<FailingLog>(lines, failAt, c.failures); };
    fixture::Observer o;
    const RunResult r = importOrHang(s, path, open, o);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(fixture::rows(s.workDbPath()).size(), c.rows);
    if (c.end == RunEnd::Completed) {
      EXPECT_EQ(r.rows, c.rows);
    }
    const auto& asked = env.prompter().asked();
    ASSERT_EQ(asked.size(), qsizetype(c.answers.size()));
    for (const auto& a : asked) {
      EXPECT_EQ(a.text, path + QStringLiteral(" 3行目: ファイルを読み込めません（入出力エラー）。")) << a.text.toStdString();
      EXPECT_EQ(a.failure.place, path + QStringLiteral(" 3行目: "));
      EXPECT_TRUE(a.failure.code == run_error::ReadFailed);
    }
    EXPECT_EQ(o.ended, 1);
  }
}

}  // namespace
