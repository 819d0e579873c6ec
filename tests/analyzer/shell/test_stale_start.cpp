// The start after a killed copy: the lock it left and the half-written work database
// are taken over without a question (the scripted prompter fails on any).

#include "analyzer/shell/startup.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "platform/db/engine.h"
#include "platform/system/single_instance.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray logLine(const char* client, const char* url) {
  return QByteArray(client) + ", -, 3/20/01, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 10, 20, 30, 200, 0, GET, " + url +
         ", -,\r\n";
}

}  // namespace

TEST(StaleStart, TheNextStartTakesOverTheLockAndTheWorkDatabaseOfAKilledCopy) {
  TestEnv env;
  Session killed;
  InitSession(killed, env.dir());
  ASSERT_TRUE(killed.workDbPath().startsWith(env.dir()));

  // A copy that holds the lock dies with SIGKILL while writing its work database.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SingleInstance lock(QStringLiteral("Tavrin"));
    if (!lock.acquire()) _exit(1);
    QFile work(killed.workDbPath());
    if (!work.open(QIODevice::WriteOnly)) _exit(1);
    work.write(QByteArray("SQLite format 3\0", 16) + QByteArray(5000, '\x5a'));
    work.flush();
    QFile journal(killed.workDbPath() + QStringLiteral("-journal"));
    if (journal.open(QIODevice::WriteOnly)) journal.write(QByteArray(3000, '\x11'));
    journal.flush();
    std::raise(SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_TRUE(QFileInfo::exists(killed.workDbPath()));

  // The next start: the lock is taken, and the first import builds a whole new work
  // database over the broken one. Not a single question is asked.
  SingleInstance lock(QStringLiteral("Tavrin"));
  ASSERT_TRUE(ClaimSingleInstance(lock));
  Session s;
  InitSession(s, env.dir());
  s.cmdFiles = {env.writeFile("ex010320.log", logLine("1.1.1.1", "/a.htm") + logLine("1.1.1.2", "/b.htm"))};
  struct Quiet : ImportObserver {} observer;
  const OpenOutcome out = LogOpenRun(s, observer);
  ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
  EXPECT_EQ(s.recordCount, 2);
  auto database = db::Database::open(s.workDbPath(), db::OpenMode::ReadOnlyShared);
  EXPECT_EQ(CountLogRows(*database), 2);
  database->close();
  EXPECT_TRUE(env.prompter().asked().isEmpty());
}
