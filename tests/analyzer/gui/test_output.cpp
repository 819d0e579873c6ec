#include "analyzer/output/frmCSV.h"
#include "analyzer/output/hard_copy.h"
#include "common/cp932.h"
#include "common/settings_store.h"
#include "tests/analyzer/gui/view_test_host.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers the modal choice window once it is up.
void whenChoiceOpens(std::function<void(frmCSV&)> answer) {
  QTimer::singleShot(0, [answer] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<frmCSV*>(w); c && c->isVisible()) return answer(*c);
    ADD_FAILURE() << "the output choice window did not open";
  });
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(frmCSV, ControlsHistoryAndChoices) {
  TestEnv env;
  SettingsStore& st = SettingsStore::analyzer();
  st.write(QStringLiteral("CSVList"), QStringLiteral("List0"), QStringLiteral("old.csv"));
  st.write(QStringLiteral("CSVList"), QStringLiteral("List2"), QStringLiteral("b.csv"));
  QString dir = env.dir();
  const QString picked = env.dir() + QStringLiteral("out/");
  ASSERT_TRUE(QDir().mkpath(picked));
  {
    frmCSV w(dir);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("出力選択"));
    EXPECT_TRUE(w.Opt[0]->isChecked());
    EXPECT_TRUE(w.Check1->isChecked());
    EXPECT_EQ(w.history(), (QStringList{QStringLiteral("old.csv"), QStringLiteral("b.csv")}));
    for (QWidget* c : std::initializer_list<QWidget*>{w.Cmd[2], w.Label1, w.Check1, w.cmbFile}) EXPECT_FALSE(c->isEnabled());
    w.Opt[1]->click();
    for (QWidget* c : std::initializer_list<QWidget*>{w.Cmd[2], w.Label1, w.Check1, w.cmbFile}) EXPECT_TRUE(c->isEnabled());

    // No name: "実行不可", nothing chosen.
    env.prompter().expectMessage(QStringLiteral("実行不可"), ui::ButtonOk, 10);
    w.Cmd[0]->click();
    EXPECT_EQ(w.choice().choice, OutputNothing);

    // "参照": the save dialog in the CSV folder; the chosen file's folder becomes it.
    env.prompter().expectSaveFile({false, {picked + QStringLiteral("pick.csv")}, 1});
    w.Cmd[2]->click();
    const ui::FileDialogRequest asked = env.prompter().asked().last().dialog;
    EXPECT_EQ(asked.filter, QStringLiteral("CSV型式 (*.csv)|*.csv|ﾃｷｽﾄ型式 (*.txt)|*.txt|全ての型式 (*.*)|*.*"));
    EXPECT_EQ(asked.initialPath, env.dir() + QStringLiteral("*.csv"));
    EXPECT_EQ(dir, picked);
    EXPECT_EQ(w.cmbFile->currentText(), picked + QStringLiteral("pick.csv"));

    // A bare name is completed and goes into the CSV folder.
    w.cmbFile->setEditText(QStringLiteral("report"));
    w.Check1->setChecked(false);
    env.prompter().expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24);
    w.Cmd[0]->click();
    EXPECT_EQ(w.choice().choice, OutputCsv);
    EXPECT_EQ(w.choice().target, picked + QStringLiteral("report.csv"));
    EXPECT_FALSE(w.choice().heading);
  }
  EXPECT_EQ(st.text(QStringLiteral("CSVList"), QStringLiteral("List0")), QStringLiteral("report.csv"));
  EXPECT_EQ(st.text(QStringLiteral("CSVList"), QStringLiteral("List1")), QStringLiteral("old.csv"));
  EXPECT_EQ(st.text(QStringLiteral("CSVList"), QStringLiteral("List2")), QStringLiteral("b.csv"));

  // The hard copy, and "ｷｬﾝｾﾙ".
  frmCSV h(dir);
  h.Cmd[0]->click();
  EXPECT_EQ(h.choice().choice, OutputHardCopy);
  frmCSV c(dir);
  c.Cmd[1]->click();
  EXPECT_EQ(c.choice().choice, OutputNothing);
}

TEST(OutputCommand, ListWindowWritesItsShownColumns) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->cmdPrn->isEnabled());
  const QString path = w.env.path("list.csv");
  whenChoiceOpens([&](frmCSV& c) {
    c.Opt[1]->click();
    c.cmbFile->setEditText(w.env.path("list"));
    c.Cmd[0]->click();
  });
  int opened = 0;
  DesktopOpener before = setDesktopOpener([&](const QString&) { return ++opened > 0; });
  w.env.prompter()
      .expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24)
      .expectMessage(QStringLiteral("出力完了"), ui::ButtonYes, 24);
  f->cmdPrn->click();
  // The file's final write ends aside; the question comes after it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 10000));
  setDesktopOpener(before);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(w.state.tallyRequest.button, 4);

  const QList<QByteArray> lines = readAll(path).split('\n');
  ASSERT_EQ(lines.size(), 8);  // heading, six rows, and the empty piece after the last CR LF
  EXPECT_EQ(lines[0], cp932::encode(QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL\r")));
  // Each row is what the grid shows in its shown columns.
  QStringList shown;
  for (int c = 0; c < f->model()->columnCount(); ++c)
    if (!f->grid()->isColumnHidden(c)) shown << f->model()->cellText(0, c);
  EXPECT_EQ(shown.size(), 4);
  EXPECT_EQ(lines[1], cp932::encode(shown.join(u',') + u'\r'));
  EXPECT_TRUE(lines[1].startsWith("61.2.3.4,2003/01/07 14:00:00,"));
}

// While the file's final write goes on aside, the window stays open and its locked
// controls and column headings stay locked; all comes back when it has ended.
TEST(OutputCommand, TheWindowIsBusyUntilTheCsvIsWritten) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  QPushButton other;
  OutputTarget target;
  target.window = f;
  target.grid = f->grid();
  target.lock = {&other};
  const bool clickable = f->grid()->horizontalHeader()->sectionsClickable();
  w.env.prompter().expectMessage(QStringLiteral("出力完了"), ui::ButtonNo, 24);
  bool finished = false;
  RunCsvOutput(target, w.env.path("busy.csv"), true, [&] { finished = true; });
  ASSERT_FALSE(finished);  // the final write is still on its thread
  EXPECT_FALSE(other.isEnabled());
  EXPECT_FALSE(f->grid()->horizontalHeader()->sectionsClickable());
  EXPECT_FALSE(f->close());
  EXPECT_TRUE(CsvOutputBusy(f));
  RunOutputCommand(target);  // a second output waits for the first: no choice window
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
  EXPECT_FALSE(CsvOutputBusy(f));
  EXPECT_TRUE(other.isEnabled());
  EXPECT_EQ(f->grid()->horizontalHeader()->sectionsClickable(), clickable);
  EXPECT_TRUE(readAll(w.env.path("busy.csv")).startsWith(cp932::encode(QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,"))));
}

TEST(HardCopy, PageTurnedToTheWindowsShape) {
  EXPECT_EQ(PageOrientationFor({1600, 900}), QPageLayout::Landscape);
  EXPECT_EQ(PageOrientationFor({400, 900}), QPageLayout::Portrait);
  EXPECT_EQ(PageOrientationFor({700, 700}), QPageLayout::Portrait);  // square: as printers start
}

TEST(OutputCommand, HardCopyOfMaximizedListWindowToPdf) {
  ViewWorld w;
  frmDataGrid* f = w.open(ViewAll);
  ASSERT_TRUE(f);
  auto* sub = qobject_cast<QMdiSubWindow*>(f->parentWidget());
  ASSERT_TRUE(sub);
  sub->showMaximized();
  QCoreApplication::processEvents();
  const QString pdf = w.env.path("copy.pdf");
  whenChoiceOpens([](frmCSV& c) { c.Cmd[0]->click(); });
  QPageLayout::Orientation offered = QPageLayout::Portrait;
  w.env.prompter().expectPrinter(true, [&](QPrinter& p) {
    offered = p.pageLayout().orientation();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
  });
  w.host.s.prefs.prnBackC = 1;
  const QPalette before = f->cmdPrn->palette();
  f->cmdPrn->click();
  const QByteArray bytes = readAll(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(bytes.size(), 5000);  // the window's image, not an empty page
  EXPECT_EQ(offered, QPageLayout::Landscape);  // a maximized window is wider than tall
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(f->cmdPrn->palette(), before);
  EXPECT_FALSE(f->autoFillBackground());

  // A cancelled printer dialog prints nothing.
  QFile::remove(pdf);
  whenChoiceOpens([](frmCSV& c) { c.Cmd[0]->click(); });
  w.env.prompter().expectPrinter(false);
  f->cmdPrn->click();
  EXPECT_FALSE(QFile::exists(pdf));
}
