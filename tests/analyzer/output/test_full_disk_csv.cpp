// The CSV writer with a full disk (a file-size limit in a child process): the error
// report, no "出力完了", and an older file of the same name kept byte for byte.

#include "analyzer/output/grid_csv.h"
#include "tests/support/answering_prompter.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/refusal_fixtures.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardItemModel>

TEST(FullDiskCsv, AFailedWriteIsReportedAndKeepsTheOlderFile) {
  TestEnv env;
  QStandardItemModel m(0, 2);
  // Each row is about 25 bytes, so 20000 rows give roughly 500 KB, and both limits are reached
  // before the end.
  for (int r = 0; r < 20000; ++r)
    m.appendRow({new QStandardItem(QStringLiteral("10.0.%1.%2").arg(r / 250).arg(r % 250)),
                 new QStandardItem(QStringLiteral("/page%1.htm").arg(r))});
  const QString path = env.writeFile("out.csv", "an older list\r\n");
  const QByteArray before = fullDisk::checksum(path);

  // Limits below the first block and in the middle of the file.
  for (const qint64 limit : {qint64(100), qint64(200 * 1024)}) {
    SCOPED_TRACE(limit);
    // The write runs in a child process under the size limit. The child joins the end code, the
    // error text and every prompt it saw into one report, one per line, which the parent reads
    // from r.report.
    const fullDisk::ChildResult r = fullDisk::runLimited(limit, [&] {
      // Abort answers every prompt, so the error report is dismissed without a retry.
      AnsweringPrompter p(ui::ButtonAbort);
      PrompterScope scope(&p);
      const GridCsvResult out = RunGridCsv(m, {0, 1}, path, true);
      return (QString::number(int(out.end)) + u'\n' + out.error + u'\n' + p.seen.join(u'\n')).toUtf8();
    });
    ASSERT_TRUE(r.exited);
    const QStringList lines = QString::fromUtf8(r.report).split(u'\n');
    EXPECT_EQ(lines[0], QString::number(int(GridCsvEnd::Failed)));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("CSVを書き込めません。"))) << lines[1].toStdString();
    EXPECT_FALSE(r.report.contains("出力完了"));
    EXPECT_TRUE(lines.mid(2).join(u'\n').contains(lines[1])) << "the error report shows the reason";
    // The checksum taken before the run must still match, and no other out* file, hidden ones
    // included, may be left beside out.csv.
    EXPECT_EQ(fullDisk::checksum(path), before);
    EXPECT_EQ(QDir(env.dir()).entryList({"out*"}, QDir::Files | QDir::Hidden), QStringList{"out.csv"});
  }
}

TEST(FullDiskCsv, AFolderWithoutRightsIsReported) {
  TestEnv env;
  refusal::FolderWithoutRights folder(env.dir());
  if (folder.path().isEmpty()) GTEST_SKIP() << "no folder refuses new files here, not even /sys/";
  QStandardItemModel m(0, 1);
  m.appendRow(new QStandardItem(QStringLiteral("10.0.0.1")));
  const QString path = folder.path() + QStringLiteral("out.csv");
  // One Abort is queued for the error report, whose caption is not checked; the file must not be
  // created at all.
  env.prompter().expectMessage(QString(), ui::ButtonAbort, 32);
  const GridCsvResult r = RunGridCsv(m, {0}, path, true);
  EXPECT_EQ(r.end, GridCsvEnd::Failed);
  EXPECT_TRUE(r.error.startsWith(path + QStringLiteral(" を作成できません。"))) << r.error.toStdString();
  EXPECT_FALSE(QFile::exists(path));
}
