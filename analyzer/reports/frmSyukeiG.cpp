/*
 * Builds the weekday and hour tally window in twips and runs its count. start() opens the target
 * URL choice and sets firstRunPending_, and showEvent then queues the first Jiko(). Jiko() checks
 * the choices, clears the old figures, builds the WHERE text inside steps_ and hands it to
 * runCount(). runCount() opens the database once and gives the counter to fetch_ on a worker.
 * countDone() comes back on the window, stores tally_, averages it if asked and draws both charts
 * through showTally(). output() and writeCsv() work only from tally_ as last shown, and done()
 * stops the worker and saves the URL history once.
 */
#include "analyzer/reports/frmSyukeiG.h"

#include "analyzer/output/hard_copy.h"
#include "analyzer/reports/bar_chart_gui.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/reports/tally_texts.h"
#include "analyzer/reports/tally_window.h"
#include "analyzer/store/data_source.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "common/weekdays.h"
#include "platform/ui/qt_buttons.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace {

// The settings section handed to TargetUrlSelector, under which it opens and saves the URL
// history.
const QString kHistorySection = QStringLiteral("TargetURL");

// The window's layout, in twips.
constexpr QSize kWindowSize(9900, 6075);
// Every box here is in twips and becomes pixels only through twips(); the header box holds lbYobi.
constexpr QRect kHeaderBox(216, 180, 6072, 300);

// Weekday chart: seven bars at a fixed step, each with its value below the chart.
constexpr QRect kWeekdayTitleBox(216, 540, 2000, 240);
// Bar j is centred at kWeekdayBox.x() + kWeekdayFirstBarX + kWeekdayBarStep * j, and its value
// label is centred on the same x: for j = 0 the centre is 648 and the label's left edge is 648 -
// 414 = 234.
constexpr QRect kWeekdayBox(216, 792, 6070, 1740);
constexpr int kWeekdayCaptionWidth = 828;
constexpr int kWeekdayRuleTo = 6120;
constexpr int kWeekdayFirstBarX = 432;
constexpr int kWeekdayBarStep = 864;
constexpr QSize kWeekdayValueSize(828, 220);
constexpr int kWeekdayValueY = 2550;

// Hour chart: 24 bars; the values alternate between two rows so that they do not touch.
constexpr QRect kHourTitleBox(216, 2960, 1500, 240);
constexpr QRect kAverageBox(1716, 2960, 3000, 240);
constexpr QRect kHourBox(216, 3204, 9444, 2208);
constexpr int kHourCaptionWidth = 360;
constexpr int kHourRuleFrom = -72;
constexpr int kHourRuleTo = 9612;
// Centre of each hour's bar, relative to kHourBox and indexed by the hour itself; the value labels
// use the same centres.
constexpr int kHourX[24] = {360,  756,  1116, 1512, 1872, 2268, 2628, 3024, 3384, 3780, 4140, 4536,
                            4896, 5292, 5652, 6048, 6408, 6804, 7164, 7560, 7920, 8316, 8676, 9072};
// Even hours put their value on the upper row and odd hours on the lower one, so neighbouring
// labels never share a row.
constexpr QSize kHourValueSize(780, 200);
constexpr int kHourValueEvenY = 5430;
constexpr int kHourValueOddY = 5610;

// Both charts draw their rule at this height.
constexpr int kChartRuleY = 180;

// The target frame and what it holds, relative to the frame.
constexpr QRect kTargetFrameBox(6480, 120, 3180, 2880);
constexpr QRect kTargetLabelBox(120, 330, 960, 300);
constexpr QRect kTargetListBox(1020, 300, 2040, 330);
constexpr QRect kUrlLabelBox(120, 780, 960, 300);
constexpr QRect kUrlBox(1020, 750, 2040, 330);
constexpr QRect kSumOptionBox(120, 1260, 1500, 300);
constexpr QRect kAverageOptionBox(1620, 1260, 1500, 300);
constexpr int kButtonY = 1860;
constexpr QSize kButtonSize(960, 420);
// The three buttons sit in one row, sharing kButtonY and kButtonSize.
constexpr int kButtonX[3] = {120, 1110, 2100};

// Seven bars, the first red, the last blue and the rest black, each captioned by WeekdayName(j +
// 1) in its own colour; bar 6 stands at 432 + 864 * 6 = 5616.
BarChart::Layout weekdayLayout() {
  BarChart::Layout l;
  l.captionWidth = kWeekdayCaptionWidth;
  l.ruleY = kChartRuleY;
  l.ruleFrom = 0;
  l.ruleTo = kWeekdayRuleTo;
  l.base = kWeekdayBase;
  for (int j = 0; j < 7; ++j) {
    const QColor colour = j == 0 ? QColor(Qt::red) : j == 6 ? QColor(Qt::blue) : QColor(Qt::black);
    l.bars.push_back({kWeekdayFirstBarX + kWeekdayBarStep * j, colour, WeekdayName(j + 1), colour});
  }
  return l;
}

// One bar per hour coloured by HourBarColour, captioned with the hour number in black.
BarChart::Layout hourLayout() {
  BarChart::Layout l;
  l.captionWidth = kHourCaptionWidth;
  l.ruleY = kChartRuleY;
  l.ruleFrom = kHourRuleFrom;
  l.ruleTo = kHourRuleTo;
  l.base = kHourBase;
  for (int h = 0; h < 24; ++h) {
    const Rgb c = HourBarColour(h);
    l.bars.push_back({kHourX[h], QColor(c.red, c.green, c.blue), QString::number(h), Qt::black});
  }
  return l;
}

using ui::button;

// Value text is centred under its bar and held to the top, so the alternating rows line up.
QLabel* valueLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return l;
}

}  // namespace

// Lays every child out from the twips tables, then wires the controls; nothing is counted until
// start() and the first show.
frmSyukeiG::frmSyukeiG(MainWindowHost& host, BrowseState& state, QWidget* parent)
    : QDialog(parent, ui::fixedDialogFlags()), host_(host), state_(state) {
  setWindowTitle(QStringLiteral("曜日＆時間帯別ｱｸｾｽ集計表"));
  // Nothing else of the program may act while the window is open: its runs read the
  // shared view state.
  setModal(true);
  // Converts a twips box through twips(), which depends on this window's DPI.
  const auto inTwips = [this](const QRect& r) { return twips(r.x(), r.y(), r.width(), r.height()); };
  QFont bold = font();
  bold.setBold(true);

  lbYobi = new QLabel(this);
  lbYobi->setAlignment(Qt::AlignCenter);
  lbYobi->setFrameShape(QFrame::Box);
  lbYobi->setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  lbYobi->setPalette(white);
  lbYobi->setGeometry(inTwips(kHeaderBox));

  auto* title0 = new QLabel(QStringLiteral("曜日別集計"), this);
  title0->setFont(bold);
  title0->setGeometry(inTwips(kWeekdayTitleBox));
  weekdayChart = new BarChart(weekdayLayout(), this);
  weekdayChart->setPalette(white);
  weekdayChart->setToolTip(QStringLiteral("期間内の同一曜日毎に集計"));
  weekdayChart->setGeometry(inTwips(kWeekdayBox));
  for (int j = 0; j < 7; ++j) {
    lbCnt[std::size_t(j)] = valueLabel(this);
    // For j = 3 the centre is 216 + 432 + 2592 = 3240, so the label spans 2826 to 3654.
    const int centre = kWeekdayBox.x() + kWeekdayFirstBarX + kWeekdayBarStep * j;
    lbCnt[std::size_t(j)]->setGeometry(
        inTwips(QRect(QPoint(centre - kWeekdayValueSize.width() / 2, kWeekdayValueY), kWeekdayValueSize)));
  }

  auto* title1 = new QLabel(QStringLiteral("時間帯別集計"), this);
  title1->setFont(bold);
  title1->setGeometry(inTwips(kHourTitleBox));
  lbAv = new QLabel(this);
  QPalette blue = lbAv->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  lbAv->setPalette(blue);
  lbAv->setGeometry(inTwips(kAverageBox));
  hourChart = new BarChart(hourLayout(), this);
  hourChart->setPalette(white);
  hourChart->setToolTip(QStringLiteral("午前0時から午後23時59分の間を１時間単位で集計"));
  hourChart->setGeometry(inTwips(kHourBox));
  for (int h = 0; h < 24; ++h) {
    lbCnt2[std::size_t(h)] = valueLabel(this);
    // For h = 1 the centre is 216 + 756 = 972; the label starts at 972 - 390 = 582 on the odd row
    // at 5610.
    const int centre = kHourBox.x() + kHourX[h];
    lbCnt2[std::size_t(h)]->setGeometry(inTwips(QRect(
        QPoint(centre - kHourValueSize.width() / 2, h % 2 ? kHourValueOddY : kHourValueEvenY), kHourValueSize)));
  }

  Frame1 = new QGroupBox(this);
  Frame1->setGeometry(inTwips(kTargetFrameBox));
  auto* label0 = new QLabel(QStringLiteral("対象URL："), Frame1);
  label0->setGeometry(inTwips(kTargetLabelBox));
  cmbTarget0 = new QComboBox(Frame1);
  cmbTarget0->setGeometry(inTwips(kTargetListBox));
  Label1_1 = new QLabel(QStringLiteral("指定URL："), Frame1);
  Label1_1->setGeometry(inTwips(kUrlLabelBox));
  cmbTarget1 = new QComboBox(Frame1);
  cmbTarget1->setEditable(true);
  cmbTarget1->setInsertPolicy(QComboBox::NoInsert);
  // The selector keeps references to Label1_1 and both combo boxes, which are this dialog's
  // children and outlive it.
  target_ = std::make_unique<TargetUrlSelector>(*Label1_1, *cmbTarget0, *cmbTarget1, kHistorySection);
  cmbTarget1->setGeometry(inTwips(kUrlBox));
  Option1_0 = new QRadioButton(QStringLiteral("集計値を表示"), Frame1);
  Option1_0->setGeometry(inTwips(kSumOptionBox));
  Option1_0->setChecked(true);
  Option1_1 = new QRadioButton(QStringLiteral("平均値を表示"), Frame1);
  Option1_1->setGeometry(inTwips(kAverageOptionBox));
  cmdSh = button(QStringLiteral("再実行"), QStringLiteral("現在の対象URLで再検索"), Frame1);
  cmdPrn = button(QStringLiteral("出力"), QStringLiteral("画面印刷 ＆ ﾃｷｽﾄ出力"), Frame1);
  cmdCancel = button(QStringLiteral("閉じる"), QStringLiteral("現在のﾌｫｰﾑを閉じる"), Frame1);
  cmdSh->setGeometry(inTwips(QRect(QPoint(kButtonX[0], kButtonY), kButtonSize)));
  cmdPrn->setGeometry(inTwips(QRect(QPoint(kButtonX[1], kButtonY), kButtonSize)));
  cmdCancel->setGeometry(inTwips(QRect(QPoint(kButtonX[2], kButtonY), kButtonSize)));

  // The size is fixed, so the twips layout never has to reflow.
  setFixedSize(inTwips(QRect(QPoint(0, 0), kWindowSize)).size());
  // Nothing to show or write until a run has counted.
  clearTally();

  connect(cmbTarget0, &QComboBox::activated, this, &frmSyukeiG::targetChosen);
  connect(cmdSh, &QPushButton::clicked, this, &frmSyukeiG::Jiko);
  connect(cmdPrn, &QPushButton::clicked, this, &frmSyukeiG::output);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // These controls are switched off together while a count is on the worker.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdSh, cmdPrn, cmbTarget0, cmbTarget1, Option1_0, Option1_1})
    busy_.add(w);
  // The default counter; setCounter() replaces it, and a run takes its own copy when it starts.
  counter_ = [](db::Database& db, const QString& where, sys::BackgroundTask::Stop& stop) {
    // Closing the window interrupts the count.
    const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, db.interrupter());
    return CountWeekdayHour(db, where);
  };
  // Either mode only makes "再実行" the default; the charts change at the next run.
  for (QRadioButton* o : {Option1_0, Option1_1})
    connect(o, &QRadioButton::toggled, this, [this](bool on) {
      // Only the newly checked button acts; the unchecked one's toggle is ignored.
      if (on) cmdSh->setDefault(true);
    });
}

// The worker is stopped before db_ closes, since its job reads through a raw pointer to db_.
frmSyukeiG::~frmSyukeiG() {
  fetch_.stop();
  if (db_) db_->close();
}

// All four values, heights included, are converted with the horizontal logical DPI.
QRect frmSyukeiG::twips(int x, int y, int w, int h) const {
  const double dpi = logicalDpiX();
  return QRect(twipsToPixels(x, dpi), twipsToPixels(y, dpi), twipsToPixels(w, dpi), twipsToPixels(h, dpi));
}

// Prepares the window for showing; firstRunPending_ makes busy() true until showEvent's queued run
// begins.
void frmSyukeiG::start() {
  shown_ = false;
  target_->open(SettingsStore::analyzer(), state_.tallyRequest);
  Frame1->setTitle(QStringLiteral("集計対象：") +
                   TallyViewName(state_.curViewKind, host_.session().prefs.specifiedAddress));
  // With no primary screen the window keeps its position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  firstRunPending_ = true;
}

// The selector is told whether the window is shown yet, along with the index chosen.
void frmSyukeiG::targetChosen(int index) {
  target_->chosen(index, shown_);
}

// Empties tally_, every label and both charts, and disables "出力" so output() has nothing stale to
// write.
void frmSyukeiG::clearTally() {
  tally_ = WeekdayHourTally{};
  hasFigures_ = false;
  for (QLabel* l : lbCnt) l->clear();
  for (QLabel* l : lbCnt2) l->clear();
  lbYobi->clear();
  lbAv->clear();
  weekdayChart->clear();
  hourChart->clear();
  cmdPrn->setEnabled(false);
}

// Ignored while a count runs or after done(); otherwise it clears the pending first run whether or
// not it then counts.
void frmSyukeiG::Jiko() {
  if (fetch_.busy() || closed_) return;
  firstRunPending_ = false;
  // A refused run leaves the figures of the last one on screen, and with them what "出力" writes.
  if (cmbTarget0->currentIndex() == TargetSpecified && cmbTarget1->currentText().trimmed().isEmpty()) {
    // The run is refused before clearTally(), so the previous figures stay.
    ShowMsg(QStringLiteral("実行ｴﾗｰ"), QStringLiteral("指定URLが未入力です。"), ui::MsgStopOk);
    if (shown_) cmbTarget1->setFocus();
    return;
  }
  // From here the old figures no longer answer the choices; a run that fails shows none.
  clearTally();
  // The mode is read now and carried through to countDone(), so toggling it during a count changes
  // nothing.
  const bool average = Option1_1->isChecked();
  // The period is taken once, with the view: the figures tell of what was counted.
  runSpan_ = state_.viewSpan;

  Session& session = host_.session();
  QString where;
  // steps_ runs the block and returns false when it failed or was stopped, and the run ends there.
  if (!steps_([&] {
        const QString target = target_->condition(session.prefs);
        const int kind = state_.curViewKind;
        // A view kind outside ViewAll..ViewErrors contributes no condition, leaving only the
        // target URL.
        const QString view = kind >= ViewAll && kind <= ViewErrors ? state_.viewQuery[kind].condition : QString();
        where = TallyWhere(view, target);
      }))
    return;
  runCount(where, average);
}

// Opens the database on the first run and keeps it for later runs and retries, then puts the count
// on the worker.
void frmSyukeiG::runCount(const QString& where, bool average) {
  bool opened = false;
  if (!steps_([&] {
        // db_ stays open between runs; only done() closes it.
        if (!db_) db_ = CurrentData(host_.session()).openForReading();
        opened = true;
      }))
    return;
  // steps_ may return true without having run the block, so `opened` tells whether db_ was really
  // reached.
  if (!opened) return;  // passed over: there are no figures to show
  // The window answers while the rows are counted.
  busy_.set(true);
  // Shared between the worker, which fills it, and the completion callback, which moves it out.
  auto counted = std::make_shared<std::optional<WeekdayHourTally>>();
  db::Database* db = db_.get();
  // where and the counter are captured by value, so a later run or setCounter() cannot change the
  // running job.
  fetch_.start([db, where, counted, count = counter_](sys::BackgroundTask::Stop& stop) { *counted = count(*db, where, stop); },
               [this, where, average, counted](std::exception_ptr error) {
                 countDone(where, average, error, std::move(*counted));
               });
}

void frmSyukeiG::countDone(const QString& where, bool average, std::exception_ptr error,
                           std::optional<WeekdayHourTally> counted) {
  // The controls come back first, so a retry below can turn them off again.
  busy_.set(false);
  if (error) {
    // Passed over or given up: there are no figures to show.
    if (steps_.failed(error) == TallySteps::After::Retry) runCount(where, average);
    // steps_.failed() decides between retrying with the same where and mode and giving up, leaving
    // the cleared window.
    return;
  }
  // Without an error and without a tally there is still nothing to draw.
  if (!counted) return;
  tally_ = *counted;
  hasFigures_ = true;
  cmdPrn->setEnabled(true);
  // The summary is built from the counted totals before AverageWeekdayHour changes tally_ in
  // place.
  lbYobi->setText(WeekdayHourSummary(tally_, runSpan_));
  // From here tally_ holds averages when that mode was chosen, which is also what tally() and the
  // CSV give.
  if (average) AverageWeekdayHour(tally_, runSpan_);
  showTally();
}

// Each chart is scaled to its own largest value, so the weekday and hour bars are not comparable
// with each other.
void frmSyukeiG::showTally() {
  double weekdayMax = 0, hourMax = 0;
  for (std::size_t j = 0; j < 7; ++j) {
    lbCnt[j]->setText(ChartValueText(tally_.weekday[j]));
    weekdayMax = std::max(weekdayMax, tally_.weekday[j]);
  }
  for (std::size_t h = 0; h < 24; ++h) {
    lbCnt2[h]->setText(ChartValueText(tally_.hour[h]));
    hourMax = std::max(hourMax, tally_.hour[h]);
  }
  lbAv->setText(AverageText(tally_));
  std::vector<double> tops;
  // The tops vector is reused for the hour chart after the weekday chart has taken its copy.
  for (double v : tally_.weekday) tops.push_back(WeekdayBarTop(v, weekdayMax));
  weekdayChart->setTops(tops);
  tops.clear();
  for (double v : tally_.hour) tops.push_back(HourBarTop(v, hourMax));
  hourChart->setTops(tops);
}

// Refuses when no run has produced figures; otherwise hands RunOutputCommand the window and the
// callbacks it needs.
void frmSyukeiG::output() {
  if (!hasFigures_) {
    ShowMsg(QStringLiteral("出力"), QStringLiteral("集計結果がありません。「再実行」で集計してから出力してください。"), ui::MsgWarnOk);
    return;
  }
  OutputTarget t;
  t.window = this;
  // The widgets listed here are the ones RunOutputCommand is given to whiten in the hard copy.
  t.whiten = {Frame1, Option1_0, Option1_1, cmdPrn, cmdCancel, cmdSh};
  t.eraseBack = host_.session().prefs.prnBackC != 0;
  t.csvDir = &host_.session().prefs.csvPath;
  t.stopRequest = &state_.stopRequest;
  t.writeCsv = [this](const QString& path, bool heading) { writeCsv(path, heading); };
  RunOutputCommand(t);
}

// Writes tally_ as shown and retries as long as RunErrReport answers ErrRetry; any other answer
// returns without the completion message.
void frmSyukeiG::writeCsv(const QString& path, bool heading) {
  for (;;) {
    QString error;
    {
      // The busy pointer lasts only for the write, so the error report below shows the normal
      // pointer.
      ui::BusyPointer busy;
      error = WriteWeekdayHourCsv(path, tally_, heading);
    }
    if (error.isEmpty()) break;
    if (RunErrReport(error) != ErrRetry) return;
  }
  ShowMsg(QStringLiteral("出力完了"), path + QStringLiteral(" へ書出しました。"), ui::MsgInfoOk);
}

// The first run is queued for after the show, so the window is on screen and "閉じる" can reach it.
void frmSyukeiG::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  shown_ = true;
  // The first run starts from the shown window, so that "閉じる" can break it off.
  if (firstRunPending_) QTimer::singleShot(0, this, [this] {
      // Checked again because done() or a manual Jiko() may have cleared the flag before the timer
      // fires.
      if (firstRunPending_) Jiko();
    });
}

// Stops any count and always restores the controls; closing the database and saving the history
// happen only on the first call.
void frmSyukeiG::done(int result) {
  fetch_.stop();
  busy_.set(false);
  firstRunPending_ = false;
  // closed_ also makes every later Jiko() return at once.
  if (!closed_) {
    closed_ = true;
    // A close that fails is told, and the history is kept all the same.
    const QString dbError = CloseTallyDatabase(db_);
    SettingsStore& store = SettingsStore::analyzer();
    // The history is saved even when closing the database failed; both outcomes are reported
    // together below.
    target_->save(store);
    ReportCloseFailures(windowTitle(), dbError, store.sync(), store.filePath());
  }
  QDialog::done(result);
}
