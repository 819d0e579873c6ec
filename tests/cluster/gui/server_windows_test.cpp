// The windows over the real local cluster of the test run (TAVRIN_TEST_SERVER): a list
// window on a server shows what the same window shows on a file of the same rows, reads
// its rows page by page, and says so when the server goes away.

#include "analyzer/browse/frmDataGrid.h"
#include "analyzer/reports/frmSyukei.h"
#include "analyzer/reports/frmSyukeiC.h"
#include "analyzer/browse/log_grid_model.h"
#include "analyzer/shell/frmConnect.h"
#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/server_import.h"
#include "common/settings_store.h"
#include "common/user_folders.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <unistd.h>

namespace {

QString serverUrl() { return qEnvironmentVariable("TAVRIN_TEST_SERVER"); }

// Three days of 700 lines: more rows than a page, hours of many rows, equal times.
QByteArray dayLines(int day) {
  QByteArray out;
  for (int i = 0; i < 700; ++i) {
    const int t = (i / 2) * 86399 / 350;  // every time twice
    out += QStringLiteral("10.0.%1.%2, -, 12/%3/26, %4:%5:%6, W3SVC1, WEB1, 10.0.0.1, 10, 300, %7, %8, 0, GET, /p%9.htm, -,\r\n")
               .arg(i % 3)
               .arg(i % 50 + 1)
               .arg(day)
               .arg(t / 3600)
               .arg(t / 60 % 60, 2, 10, QChar('0'))
               .arg(t % 60, 2, 10, QChar('0'))
               .arg(1000 + i)
               .arg(i % 10 == 0 ? 404 : 200)
               .arg(i % 13)
               .toLatin1();
  }
  return out;
}

ui::FileDialogResult picked(const QStringList& paths) {
  ui::FileDialogResult r;
  r.cancelled = false;
  r.paths = paths;
  r.filterIndex = 3;
  return r;
}

frmDataGrid* listWindow(frmMain& w) {
  QMdiSubWindow* sub = w.mdiArea()->currentSubWindow();
  return sub ? qobject_cast<frmDataGrid*>(sub->widget()) : nullptr;
}

// Waits until the list window's count is final.
bool waitComplete(frmDataGrid& g, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!g.model()->isComplete() && clock.elapsed() < ms) QTest::qWait(10);
  return g.model()->isComplete();
}

// The texts of a row as the grid shows them, once its page is here.
QStringList rowTexts(frmDataGrid& g, qint64 row, int ms = 10000) {
  LogGridModel& m = *g.model();
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    QStringList out;
    bool any = false;
    for (int c = 0; c < m.columnCount(); ++c) {
      out << m.cellText(int(row), c);
      any = any || !out.last().isEmpty();
    }
    if (any || clock.elapsed() > ms) return out;
    QTest::qWait(10);
  }
}

class ServerWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverUrl().isEmpty()) GTEST_SKIP() << "needs TAVRIN_TEST_SERVER";
    QDir().mkpath(env.path("prog"));
    QDir().mkpath(env.path("logs"));
    for (int day = 1; day <= 3; ++day)
      logs << env.writeFile(QStringLiteral("logs/in2612%1.log").arg(day, 2, 10, QChar('0')), dayLines(day));
    login.url = serverUrl();
    static int made = 0;  // a database of its own for each test
    login.database = QStringLiteral("listwin%1_%2").arg(::getpid()).arg(made++);
    auto server = db::ServerDatabase::connect(login);
    const auto& fields = store::wwwFields();
    // Spread over the cluster's two shards, as a farm's store is.
    server->createLayout(store::kTable, fields, fields[store::ColTime].name, QStringLiteral("tavrin"));
    Session s;
    InitSession(s, env.path("prog"));
    ImportObserver quiet;
    const ServerImportReport r = ImportIntoServer(*server, s, logs, false, quiet, {});
    ASSERT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    ASSERT_EQ(r.rows, 2100);
  }
  std::unique_ptr<frmMain> makeWindow() {
    Session s;
    InitSession(s, env.path("prog"));
    SettingsStore::setAppDir(UserFilesDir(s.appDir));
    auto w = std::make_unique<frmMain>(std::move(s));
    w->show();
    return w;
  }
  std::unique_ptr<frmMain> onFile() {
    auto w = makeWindow();
    env.prompter().expectOpenFiles(picked(logs));
    w->menuItem("mnuFileOpen")->trigger();
    return w;
  }
  std::unique_ptr<frmMain> onServer() {
    auto w = makeWindow();
    sys::BackgroundTask::Stop stop;
    ServerConnection c{login, CheckServer(login, stop)};
    w->openServer(c);
    return w;
  }

  TestEnv env;
  QStringList logs;
  db::ServerLogin login;
};

TEST_F(ServerWindowsTest, ListWindowOnServerShowsTheFilesRows) {
  auto file = onFile();
  auto server = onServer();
  EXPECT_TRUE(server->statusText(2).contains(login.database)) << server->statusText(2).toStdString();
  frmDataGrid* f = listWindow(*file);
  frmDataGrid* s = listWindow(*server);
  ASSERT_TRUE(f && s);
  ASSERT_TRUE(waitComplete(*f));
  ASSERT_TRUE(waitComplete(*s));
  EXPECT_TRUE(s->model()->isRemote());
  ASSERT_EQ(s->model()->totalRows(), 2100);
  EXPECT_EQ(f->model()->totalRows(), 2100);
  // The first rows, the last row, and rows inside hours of many rows, in the same order.
  for (qint64 row : {0LL, 1LL, 255LL, 256LL, 1000LL, 1377LL, 2099LL})
    EXPECT_EQ(rowTexts(*s, row), rowTexts(*f, row)) << "row " << row;
  // Sorted by a column on the server: the same rows in the same order as the file's.
  const int url = s->model()->columnCount() > 0 ? [&] {
    for (int c = 0; c < s->model()->columnCount(); ++c)
      if (s->model()->fieldName(c) == QStringLiteral("対象URL")) return c;
    return -1;
  }()
                                                : -1;
  ASSERT_GE(url, 0);
  emit f->grid()->horizontalHeader()->sectionClicked(url);
  emit s->grid()->horizontalHeader()->sectionClicked(url);
  ASSERT_TRUE(waitComplete(*f));
  ASSERT_TRUE(waitComplete(*s));
  ASSERT_EQ(s->model()->totalRows(), 2100);
  for (qint64 row : {0LL, 300LL, 1500LL, 2099LL}) EXPECT_EQ(rowTexts(*s, row), rowTexts(*f, row)) << "sorted row " << row;
}

}  // namespace

namespace {

// Every row a result gives, as the CSV output writes them.
QStringList allRows(db::RecordSet& rs) {
  QStringList out;
  auto rows = rs.textRows({});
  while (rows->next()) {
    QStringList cells;
    for (int c = 0; c < rows->fieldCount(); ++c) cells << QString::fromUtf8(rows->text(c));
    out << cells.join(u',');
  }
  return out;
}

QStringList tallyRows(TallyFrame& t) {
  QStringList out;
  for (int r = 0; r < t.model()->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < t.model()->columnCount(); ++c) cells << t.model()->cellText(r, c);
    out << cells.join(u',');
  }
  return out;
}

// A tally window of the current list window, run to its end.
template <class Window>
QStringList tallyOf(frmMain& w, int button) {
  frmDataGrid* g = listWindow(w);
  TallyRequestInfo& request = w.browseState().tallyRequest;
  request = g->viewRequest();
  request.button = button;
  Window t(w, w.browseState());
  t.start();
  t.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !t.busy(); }, 30000));
  QStringList rows = tallyRows(t);
  t.reject();
  return rows;
}

TEST_F(ServerWindowsTest, TalliesCsvAndTheLastRowAreTheFiles) {
  auto file = onFile();
  auto server = onServer();
  frmDataGrid* f = listWindow(*file);
  frmDataGrid* s = listWindow(*server);
  ASSERT_TRUE(f && s && waitComplete(*f) && waitComplete(*s));
  // Ctrl+End brings the last row into view, read from the server; the grid holds a
  // window of the rows, as it does over millions of them.
  s->model()->setWindowCapacity(500);
  s->grid()->setFocus();
  QTest::keyClick(s->grid(), Qt::Key_End, Qt::ControlModifier);
  const QModelIndex bottom = s->grid()->indexAt(QPoint(1, s->grid()->viewport()->height() - 2));
  ASSERT_TRUE(bottom.isValid());
  EXPECT_EQ(s->model()->window().toAbsolute(bottom.row()), 2099);
  EXPECT_EQ(rowTexts(*s, 2099), rowTexts(*f, 2099));
  EXPECT_TRUE(QTest::qWaitFor([&] { return bottom.data().toString() == rowTexts(*f, 2099).value(bottom.column()); }, 10000));
  // What the CSV output writes.
  const QStringList csv = allRows(*s->model()->recordSet());
  EXPECT_EQ(csv.size(), 2100);
  EXPECT_EQ(csv, allRows(*f->model()->recordSet()));
  // The URL tally and the cross tab of URLs by time.
  const QStringList urls = tallyOf<frmSyukei>(*server, 0);
  EXPECT_FALSE(urls.isEmpty());
  EXPECT_EQ(urls, tallyOf<frmSyukei>(*file, 0));
  const QStringList byTime = tallyOf<frmSyukeiC>(*server, 1);
  EXPECT_FALSE(byTime.isEmpty());
  EXPECT_EQ(byTime, tallyOf<frmSyukeiC>(*file, 1));
}

TEST_F(ServerWindowsTest, AServerGoneSaysSoAndTheWindowComesBackAfterIt) {
  const QString dir = qEnvironmentVariable("TAVRIN_CLUSTER_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "needs TAVRIN_CLUSTER_DIR";
  const QString script = QStringLiteral(TAVRIN_SOURCE_DIR "/scripts/cluster");
  auto server = onServer();
  frmDataGrid* s = listWindow(*server);
  ASSERT_TRUE(s && waitComplete(*s));
  ASSERT_EQ(QProcess::execute(script, {"stop", "--dir", dir, "--shard", "1"}), 0);
  // A new order needs the server: the window says it cannot be read, soon, and no count
  // passes for complete.
  env.prompter().expectMessage(QString(), ui::ButtonOk);
  QElapsedTimer clock;
  clock.start();
  emit s->grid()->horizontalHeader()->sectionClicked(0);
  while (!env.prompter().allAnswered() && clock.elapsed() < 30000) QTest::qWait(10);
  const qint64 waited = clock.elapsed();
  const bool resumed = QProcess::execute(script, {"resume", "--dir", dir}) == 0;
  ASSERT_TRUE(env.prompter().allAnswered());
  EXPECT_LT(waited, 5000);
  EXPECT_FALSE(s->model()->isComplete());
  EXPECT_TRUE(env.prompter().asked().last().text.contains(QStringLiteral("ｻｰﾊﾞｰ")))
      << env.prompter().asked().last().text.toStdString();
  ASSERT_TRUE(resumed);
  // Once it is back, sorting again reads every row.
  emit s->grid()->horizontalHeader()->sectionClicked(0);
  ASSERT_TRUE(waitComplete(*s));
  EXPECT_EQ(s->model()->totalRows(), 2100);
}

}  // namespace

namespace {

TEST_F(ServerWindowsTest, AReadOnlyLoginBrowsesAndTalliesButDoesNotImport) {
  login.user = QStringLiteral("reader");
  auto server = onServer();
  EXPECT_TRUE(server->statusText(2).contains(QStringLiteral("読み取り専用"))) << server->statusText(2).toStdString();
  EXPECT_FALSE(server->menuItem("mnuFileOpen")->isEnabled());
  EXPECT_TRUE(server->menuItem("mnuFileSaveAs")->isEnabled());
  frmDataGrid* s = listWindow(*server);
  ASSERT_TRUE(s && waitComplete(*s));
  EXPECT_EQ(s->model()->totalRows(), 2100);
  EXPECT_FALSE(rowTexts(*s, 1500).join(QString()).isEmpty());
  EXPECT_FALSE(tallyOf<frmSyukei>(*server, 0).isEmpty());
}

}  // namespace
