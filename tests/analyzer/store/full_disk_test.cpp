// Saving and importing with a full disk (a file-size limit in a child process): every
// failure is reported, nothing claims success, and an older file of the same name stays
// byte for byte.

#include "analyzer/store/import_run.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/stored_db.h"
#include "store_fixtures.h"
#include "tests/support/answering_prompter.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

constexpr int kRows = 4000;
constexpr qint64 kLimit = 64 * 1024;  // far below the size of the database of kRows

QString bigLog(const TestEnv& env) {
  QByteArray bytes;
  for (int i = 0; i < kRows; ++i)
    bytes += fixture::line(QByteArray("10.0.").append(QByteArray::number(i / 250)).append('.').append(
                               QByteArray::number(i % 250)).constData(),
                           "3/20/01", "1:00:00", QByteArray("/page").append(QByteArray::number(i)).append(".htm").constData());
  return env.writeFile("ex010320.log", bytes);
}

// Files in the test folder whose names start with `stem`.
QStringList filesLike(const TestEnv& env, const QString& stem) {
  return QDir(env.dir()).entryList({stem + u'*'}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(FullDisk, SaveAndSaveAsReportTheFailureAndKeepTheOlderFile) {
  TestEnv env;
  Session s = fixture::session(env);
  fixture::Observer o;
  ASSERT_EQ(GetLogText(s, {bigLog(env)}, o).end, RunEnd::Completed);
  s.dataState = 1;
  s.curDbPath = s.workDbPath();
  ASSERT_GT(QFileInfo(s.curDbPath).size(), kLimit);
  const QString old = env.writeFile("old.mdb", "an older saved database");
  const QByteArray before = fullDisk::checksum(old);

  // Limits in the first block and one byte short of the whole file.
  const qint64 full = QFileInfo(s.curDbPath).size();
  for (const auto& [saveAs, limit] : {std::pair{true, kLimit}, std::pair{false, kLimit}, std::pair{true, full - 1},
                                       std::pair{false, full - 1}}) {
    SCOPED_TRACE((saveAs ? "save as, limit " : "save, limit ") + std::to_string(limit));
    const fullDisk::ChildResult r = fullDisk::runLimited(limit, [&] {
      AnsweringPrompter p(ui::ButtonAbort);
      PrompterScope scope(&p);
      s.saveDbPath = s.savedDbPath = old;  // saved there before: 上書き保存 does not ask
      const SaveOutcome out = saveAs ? SaveDbAs(s, old) : SaveDb(s);
      return (QString::number(out.kind) + u'\n' + p.seen.join(u'\n')).toUtf8();
    });
    ASSERT_TRUE(r.exited);
    const QStringList lines = QString::fromUtf8(r.report).split(u'\n');
    EXPECT_EQ(lines.first(), QString::number(SaveOutcome::Failed));
    const QStringList titles = [&] {
      QStringList t;
      for (const QString& l : lines.mid(1)) t << l.section(u'|', 0, 0);
      return t;
    }();
    EXPECT_EQ(titles, saveAs ? QStringList({"上書き確認", "保存ｴﾗｰ"}) : QStringList({"保存ｴﾗｰ"}));
    EXPECT_TRUE(lines.last().contains(old + QStringLiteral(": 書き込めません"))) << lines.last().toStdString();
    EXPECT_EQ(fullDisk::checksum(old), before);
    EXPECT_EQ(filesLike(env, "old"), QStringList{"old.mdb"});  // no partial copy left beside it
  }
}

// Whatever the user answers to the write errors, the import either ends as a failure or
// opens a work database that holds every row it counts; rows lost on the way are said.
TEST(FullDisk, ImportIntoTheWorkDatabaseIsCompleteOrSaysItIsNot) {
  for (const int answer : {ui::ButtonAbort, ui::ButtonIgnore}) {
    SCOPED_TRACE(answer);
    TestEnv env;
    Session s = fixture::session(env);
    s.cmdFiles = {bigLog(env)};
    const fullDisk::ChildResult r = fullDisk::runLimited(kLimit, [&] {
      AnsweringPrompter p(answer);
      PrompterScope scope(&p);
      fixture::Observer o;
      const OpenOutcome out = LogOpenRun(s, o);
      return (QString::number(out.kind) + u'\n' + QString::number(s.recordCount) + u'\n' + p.seen.join(u'\n'))
          .toUtf8();
    });
    ASSERT_TRUE(r.exited);
    const QStringList lines = QString::fromUtf8(r.report).split(u'\n');
    ASSERT_GE(lines.size(), 3) << r.report.toStdString();
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("ｴﾗｰ"))) << "the failure was not reported";
    if (lines[0].toInt() != OpenOutcome::Opened) continue;
    // Opened: the count shown is what the work database holds, and a shortfall was said.
    qint64 stored = -1;
    auto database = db::Database::open(s.workDbPath(), db::OpenMode::ReadOnlyShared);
    stored = CountLogRows(*database);
    database->close();
    EXPECT_EQ(lines[1].toLongLong(), stored);
    if (stored < kRows) {
      EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("件のうち"))) << lines.join(u'\n').toStdString();
    }
  }
}
