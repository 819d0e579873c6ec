/*
 * Lets the user choose a period of the log from two lists holding one entry per day between the
 * first and last log date, plus the weekdays within it. The constructor restores the last choice
 * from BrowseState.periodSelection; the run buttons pass the choice to ApplySpecifiedPeriod or
 * ApplyWholePeriod and close with accept, while Cancel rejects without touching the state.
 */
#include "analyzer/browse/frmKikan.h"

#include "analyzer/browse/period.h"
#include "common/show_msg.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Which of these two notes is shown depends on the list that was moved.
const QString kEndBeforeStart = QStringLiteral("終了日付は開始日付より前には設定できません。");
const QString kStartAfterEnd = QStringLiteral("開始日付は終了日付より後には設定できません。");
const QString kNote = QStringLiteral("注意");
}  // namespace

// An invalid last date falls back to the first, so the lists hold at least that one day.
frmKikan::frmKikan(const QDate& dataFirst, const QDate& dataLast, BrowseState& state, QWidget* parent)
    : QDialog(parent, ui::fixedDialogFlags(true)), first_(dataFirst), last_(dataLast.isValid() ? dataLast : dataFirst), state_(state) {
  setWindowTitle(QStringLiteral("期間指定"));
  setModal(true);

  auto* l0 = new QLabel(QStringLiteral("ログ期間："), this);
  lbAllDay = new QLabel(this);
  lbAllDay->setToolTip(QStringLiteral("ログ上の全期間"));
  auto* l1 = new QLabel(QStringLiteral("指定期間："), this);
  Combo1[0] = new QComboBox(this);
  auto* l2 = new QLabel(QStringLiteral("～"), this);
  Combo1[1] = new QComboBox(this);

  auto* days = new QHBoxLayout;
  for (int i = 0; i < 8; ++i) {
    Check1[i] = new QCheckBox(i == 0 ? QStringLiteral("全曜日") : WeekdayName(i), this);
    Check1[i]->setChecked(true);
    // Single weekdays can be changed only while 全曜日 is unticked.
    if (i > 0) Check1[i]->setEnabled(false);
    days->addWidget(Check1[i]);
  }
  QFont bold = Check1[0]->font();
  bold.setBold(true);
  Check1[0]->setFont(bold);
  // Sunday red, Saturday blue, greyed like the others when disabled.
  const auto tint = [](QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) p.setColor(group, QPalette::WindowText, c);
    w->setPalette(p);
  };
  tint(Check1[1], Qt::red);
  tint(Check1[7], Qt::blue);

  Command2[0] = new QPushButton(QStringLiteral("実行（指定期間）"), this);
  Command2[1] = new QPushButton(QStringLiteral("実行（全期間）"), this);
  Command2[2] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  // No button is auto default, so Enter in a list neither runs nor cancels.
  for (QPushButton* b : Command2) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(l0, 0, 0);
  grid->addWidget(lbAllDay, 0, 1, 1, 3);
  grid->addWidget(l1, 1, 0);
  grid->addWidget(Combo1[0], 1, 1);
  grid->addWidget(l2, 1, 2);
  grid->addWidget(Combo1[1], 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : Command2) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(days);
  layout->addLayout(buttons);

  // Load.
  lbAllDay->setText(DayEntryText(first_) + QStringLiteral("～") + DayEntryText(last_));
  // Example: a log from 1 March to 10 March gives n = 9 and ten entries, index 0 to 9; a last date
  // before the first gives n = 0 and one entry.
  const qint64 n = std::max<qint64>(0, first_.daysTo(last_));
  for (qint64 i = 0; i <= n; ++i) {
    const QString day = DayEntryText(first_.addDays(i));
    Combo1[0]->addItem(day);
    Combo1[1]->addItem(day);
  }
  const PeriodSelectionInfo& sel = state_.periodSelection;
  const auto pos = [&](int remembered, int whole) {
    // A remembered index outside 0..n falls back to the whole period's end; with n = 9, a
    // remembered start of 12 opens at index 0.
    return remembered < 0 || remembered > n ? whole : remembered;
  };
  Combo1[0]->setCurrentIndex(pos(sel.startPos, 0));
  Combo1[1]->setCurrentIndex(sel.endPos < 0 ? int(n) : pos(sel.endPos, int(n)));
  connect(Check1[0], &QCheckBox::toggled, this, &frmKikan::allDaysToggled);
  // startPos -1 means the whole period was last applied, so every weekday is ticked; otherwise the
  // saved ticks return, Sunday to Saturday at 1..7.
  if (sel.startPos == -1) {
    Check1[0]->setChecked(true);
    // Called directly: the box is already ticked, so setChecked(true) emits no toggled.
    allDaysToggled(true);
  } else {
    for (int i = 1; i < 8; ++i) Check1[i]->setChecked(sel.weekdays[i] == 1);
    Check1[0]->setChecked(sel.weekdays[0] == 1);
    allDaysToggled(sel.weekdays[0] == 1);
  }
  lastPos_ = {Combo1[0]->currentIndex(), Combo1[1]->currentIndex()};
  connect(Combo1[0], &QComboBox::activated, this, [this] { listChanged(0); });
  connect(Combo1[1], &QComboBox::activated, this, [this] { listChanged(1); });
  connect(Command2[0], &QPushButton::clicked, this, &frmKikan::runSpecified);
  connect(Command2[1], &QPushButton::clicked, this, &frmKikan::runWhole);
  connect(Command2[2], &QPushButton::clicked, this, &QDialog::reject);
  watching_ = true;
  setFixedSize(sizeHint());
}

// Ticking 全曜日 ticks and locks every single day; unticking unlocks them and leaves their ticks.
void frmKikan::allDaysToggled(bool on) {
  for (int i = 1; i < 8; ++i) {
    if (on) Check1[i]->setChecked(true);
    Check1[i]->setEnabled(!on);
  }
}

void frmKikan::listChanged(int which) {
  if (!watching_) return;
  // Example: start at index 5 and the end moved to 3 shows the note and puts the end back at 5.
  if (Combo1[1]->currentIndex() < Combo1[0]->currentIndex()) {
    ShowMsg(kNote, which == 1 ? kEndBeforeStart : kStartAfterEnd, ui::MsgStopOk);
    Combo1[which]->setCurrentIndex(Combo1[1 - which]->currentIndex());
  }
}

void frmKikan::runSpecified() {
  std::array<bool, 7> days{};
  // days[0] is Sunday and days[6] Saturday, read from boxes 1 to 7.
  for (int i = 0; i < 7; ++i) days[i] = Check1[i + 1]->isChecked();
  // Only Applied closes the dialog; the other outcomes leave it open for a correction.
  switch (ApplySpecifiedPeriod(state_, first_, Combo1[0]->currentIndex(), Combo1[1]->currentIndex(),
                               Check1[0]->isChecked(), days)) {
    case PeriodOutcome::StartAfterEnd:
      ShowMsg(kNote, kEndBeforeStart, ui::MsgStopOk);
      // The end is pulled up to the start, as listChanged does.
      Combo1[1]->setCurrentIndex(Combo1[0]->currentIndex());
      return;
    case PeriodOutcome::NoWeekday:
      ShowMsg(kNote, QStringLiteral("曜日を１つ以上選択してください。"), ui::MsgStopOk);
      return;
    case PeriodOutcome::Applied:
      accept();
      return;
  }
}

void frmKikan::runWhole() {
  // The whole period has no failing outcome, so the dialog closes at once.
  ApplyWholePeriod(state_);
  accept();
}
