#include "analyzer/output/grid_csv.h"

#include "common/cp932.h"
#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>
#include <optional>

#include <QFile>
#include <QStandardItemModel>
#include <thread>

namespace {

// A grid of log rows as a list window shows them.
std::unique_ptr<QStandardItemModel> logRows(int rows) {
  auto m = std::make_unique<QStandardItemModel>(0, 3);
  m->setHorizontalHeaderLabels({QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"), QStringLiteral("ﾕｰｻﾞ名"), QStringLiteral("対象URL")});
  for (int r = 0; r < rows; ++r)
    m->appendRow({new QStandardItem(QStringLiteral("10.0.0.%1").arg(r)), new QStandardItem(QStringLiteral("-")),
                  new QStandardItem(QStringLiteral("/p%1.htm").arg(r))});
  return m;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks for a stop after the rows given.
class EscAt : public CsvObserver {
 public:
  explicit EscAt(QList<int> at) : at_(std::move(at)) {}
  bool stopRequested() override { return at_.contains(++polls_); }

 private:
  QList<int> at_;
  int polls_ = 0;
};

}  // namespace

TEST(GridCsv, ShownColumnsInCodePage932WithOrWithoutHeading) {
  TestEnv env;
  auto m = logRows(2);
  m->setItem(1, 2, new QStandardItem(QStringLiteral("/a,b.htm?q=\"1\"")));
  m->setItem(0, 1, new QStandardItem(QStringLiteral("山田☃")));  // the snowman has no code-page form
  const QString path = env.path("out.csv");

  QStringList opened;
  GridCsvHooks hooks;
  hooks.open = [&](const QString& p) {
    opened << p;
    return true;
  };
  env.prompter().expectMessage(QStringLiteral("出力完了"), ui::ButtonYes, 24);
  GridCsvResult r = WriteGridCsv(*m, {2, 0, 1}, path, true, hooks);
  EXPECT_EQ(r.end, GridCsvEnd::Written);
  EXPECT_EQ(r.rows, 2);
  EXPECT_EQ(env.prompter().asked().last().text, path + QStringLiteral(" へ書出しました。\r\nファイルを開きますか？"));
  EXPECT_EQ(opened, QStringList{path});
  EXPECT_EQ(readAll(path), cp932::encode(QStringLiteral("対象URL,ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,ﾕｰｻﾞ名\r\n"
                                                        "/p0.htm,10.0.0.0,山田?\r\n"
                                                        "\"/a,b.htm?q=\"\"1\"\"\",10.0.0.1,-\r\n")));

  // Without the heading, and with the hidden middle column left out; the file is replaced,
  // its final write to disk run aside on another thread. The start returns before that
  // write: the result, the pointer back and the question come only after it.
  std::function<void()> pending;
  hooks.aside = [&](std::function<bool()> work, std::function<void(bool)> then) {
    pending = [work = std::move(work), then = std::move(then)] {
      bool ok = false;
      std::thread([&] { ok = work(); }).join();
      then(ok);
    };
  };
  QList<bool> busy;
  hooks.busy = [&](bool on) { busy << on; };
  std::optional<GridCsvResult> later;
  env.prompter().expectMessage(QStringLiteral("出力完了"), ui::ButtonNo, 24);
  StartGridCsv(*m, {0, 2}, path, false, hooks, [&](const GridCsvResult& res) { later = res; });
  ASSERT_TRUE(pending);
  EXPECT_FALSE(later);
  EXPECT_EQ(busy, QList<bool>{true});
  pending();
  ASSERT_TRUE(later);
  EXPECT_EQ(later->end, GridCsvEnd::Written);
  EXPECT_EQ(busy, (QList<bool>{true, false}));
  EXPECT_EQ(readAll(path), QByteArray("10.0.0.0,/p0.htm\r\n10.0.0.1,\"/a,b.htm?q=\"\"1\"\"\"\r\n"));
  EXPECT_EQ(opened.size(), 1);

  // A final write that fails: reported as a failure, with nothing asked.
  hooks.aside = [](std::function<bool()>, std::function<void(bool)> then) { then(false); };
  later.reset();
  StartGridCsv(*m, {0}, path, false, hooks, [&](const GridCsvResult& res) { later = res; });
  ASSERT_TRUE(later);
  EXPECT_EQ(later->end, GridCsvEnd::Failed);
  EXPECT_TRUE(later->error.startsWith(QStringLiteral("CSVを書き込めません。"))) << later->error.toStdString();
  EXPECT_EQ(busy.last(), false);
}

TEST(GridCsv, EscAskedTwiceGoesOnThenStops) {
  TestEnv env;
  auto m = logRows(6);
  const QString path = env.path("esc.csv");
  EscAt esc({2, 4});
  GridCsvHooks hooks;
  hooks.observer = &esc;
  env.prompter()
      .expectMessage(QStringLiteral("確認"), ui::ButtonNo, 24)
      .expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24)
      .expectMessage(QStringLiteral("出力完了"), ui::ButtonNo, 24);
  const GridCsvResult r = WriteGridCsv(*m, {0}, path, true, hooks);
  EXPECT_EQ(r.end, GridCsvEnd::Stopped);
  EXPECT_EQ(env.prompter().asked().first().text, QStringLiteral("出力を中止しますか？"));
  // The heading and the four rows written before the Yes stay in the file.
  EXPECT_EQ(readAll(path).count("\r\n"), 5);
}

TEST(GridCsv, NoRowsNoFileAndFailuresReported) {
  TestEnv env;
  auto empty = logRows(0);
  env.prompter().expectMessage(QStringLiteral("出力不可"), ui::ButtonOk, 40);
  EXPECT_EQ(WriteGridCsv(*empty, {0}, env.path("none.csv"), true).end, GridCsvEnd::NoRows);
  EXPECT_EQ(env.prompter().asked().last().text, QStringLiteral("ﾃﾞｰﾀが１件もありません。"));
  EXPECT_FALSE(QFile::exists(env.path("none.csv")));

  // A folder that is not there: the error report, whose Retry writes again.
  auto m = logRows(1);
  const QString path = env.path("gone/out.csv");
  env.prompter()
      .expectMessage(QString(), ui::ButtonRetry, 32)
      .expectMessage(QString(), ui::ButtonAbort, 32);
  const GridCsvResult r = RunGridCsv(*m, {0}, path, true);
  EXPECT_EQ(r.end, GridCsvEnd::Failed);
  EXPECT_TRUE(r.error.contains(path));

  // "出力完了" answered Yes for a file removed meanwhile: the "ｴﾗｰ" box, nothing opened.
  int opens = 0;
  GridCsvHooks hooks;
  hooks.open = [&](const QString&) { return ++opens > 0; };
  hooks.busy = [&](bool on) {
    if (!on) QFile::remove(env.path("gone.csv"));
  };
  env.prompter()
      .expectMessage(QStringLiteral("出力完了"), ui::ButtonYes, 24)
      .expectMessage(QStringLiteral("ｴﾗｰ"), ui::ButtonOk, 10);
  WriteGridCsv(*m, {0}, env.path("gone.csv"), true, hooks);
  EXPECT_EQ(opens, 0);
}
