/*
 * Runs the manual conversion dialog. It builds the controls, fills the file kinds and the
 * conversion types of the kind in use, and keeps the enabled state in step with the type, the
 * kind, the option and the running flag. runClicked turns the choice into a work list, then starts
 * the conversions one after another without waiting. Each result is passed on as conversionDone,
 * and the end clears the flag and accepts the dialog. While running_ is set, the busy cursor shows
 * and cancel, Escape and closing are refused.
 */
#include "converter/frmLog.h"

#include "common/show_msg.h"
#include "converter/conv_types.h"
#include "converter/file_kinds.h"
#include "converter/manual_work.h"
#include "converter/qt_dir_lists.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace conv {

frmLog::frmLog(const ConvSettings& settings, int convKind, ConvlogRunner& runner, QWidget* parent)
    : QDialog(parent), settings_(settings), convKind_(convKind), runner_(runner) {
  setWindowTitle(QStringLiteral("ﾛｸﾞﾌｧｲﾙをｺﾝﾊﾞｰﾄ"));

  auto* tpLabel = new QLabel(QStringLiteral("ｺﾝﾊﾞｰﾄ内容："), this);
  cmbTp = new QComboBox(this);
  cmbTp->setMinimumWidth(380);
  lbTyp = new QLabel(this);
  lbConv = new QLabel(this);
  lbConv->setAlignment(Qt::AlignCenter);
  lbConv->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lbConv->setAutoFillBackground(true);
  QPalette pal = lbConv->palette();
  // A grey background, painted only because autoFillBackground is on.
  pal.setColor(QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
  lbConv->setPalette(pal);
  QFont bold = lbConv->font();
  bold.setBold(true);
  lbConv->setFont(bold);

  lists_ = new DirLists(this);
  auto* driveLabel = new QLabel(QStringLiteral("ﾄﾞﾗｲﾌﾞ選択(&D)"), this);
  driveLabel->setBuddy(lists_->drives);
  auto* folderLabel = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ選択(&R)"), this);
  folderLabel->setBuddy(lists_->folders);
  auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ選択(&F)"), this);
  cmbKnd = new QComboBox(this);
  fileLabel->setBuddy(cmbKnd);
  Opt[0] = new QRadioButton(QStringLiteral("個別選択"), this);
  Opt[1] = new QRadioButton(QStringLiteral("全て"), this);
  // Ids 0 and 1 match the Opt indexes.
  auto* group = new QButtonGroup(this);
  group->addButton(Opt[0], 0);
  group->addButton(Opt[1], 1);
  // Shift and Ctrl extend the selection, as the note below tells the user.
  lists_->files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lists_->folders->setMinimumHeight(150);
  lists_->files->setMinimumHeight(150);
  Cmd[0] = new QPushButton(QStringLiteral("実行"), this);
  Cmd[1] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  for (QPushButton* b : Cmd) b->setAutoDefault(false);
  auto* note = new QLabel(QStringLiteral("※個別選択の場合、Shiftｷｰ、Ctrlｷｰを使い複数選択可"), this);

  auto* type = new QGridLayout;
  type->addWidget(tpLabel, 0, 0);
  type->addWidget(cmbTp, 0, 1);
  type->addWidget(lbTyp, 1, 0, Qt::AlignRight);
  type->addWidget(lbConv, 1, 1);
  type->setColumnStretch(1, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(driveLabel);
  left->addWidget(lists_->drives);
  left->addWidget(folderLabel);
  left->addWidget(lists_->folders, 1);
  auto* options = new QHBoxLayout;
  options->addWidget(Opt[0]);
  options->addWidget(Opt[1]);
  options->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(fileLabel);
  right->addWidget(cmbKnd);
  right->addLayout(options);
  right->addWidget(lists_->files, 1);
  auto* pick = new QHBoxLayout;
  pick->addLayout(left, 1);
  pick->addLayout(right, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(note);
  buttons->addStretch(1);
  buttons->addWidget(Cmd[0]);
  buttons->addWidget(Cmd[1]);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(type);
  layout->addSpacing(6);
  layout->addLayout(pick, 1);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());
  // Tab goes top to bottom, the file kind and the options before the files.
  QWidget* order[] = {cmbTp, lists_->drives, lists_->folders, cmbKnd, Opt[0], Opt[1], lists_->files, Cmd[0], Cmd[1]};
  // Chains each widget to the next: nine widgets give eight calls.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // These are connected before the lists are filled below, so filling and preselecting run the
  // handlers too.
  connect(cmbTp, &QComboBox::currentIndexChanged, this, &frmLog::typeChosen);
  connect(cmbKnd, &QComboBox::currentIndexChanged, this, &frmLog::kindChosen);
  connect(Opt[0], &QRadioButton::toggled, this, &frmLog::updateEnabled);
  connect(Cmd[0], &QPushButton::clicked, this, &frmLog::runClicked);
  connect(Cmd[1], &QPushButton::clicked, this, &frmLog::reject);
  cmbKnd->installEventFilter(this);

  // Open: the file kinds with the first one, the types of the kind in use with the
  // stored one, single files, the log folder.
  lists_->setPath(settings_.loglocate);
  cmbKnd->addItems(fileKindTexts());
  cmbKnd->setCurrentIndex(0);
  lbTyp->setText(convKind_ == KindIis4 ? QStringLiteral("IIS4以降：") : QStringLiteral("IIS3ﾀｲﾌﾟ："));
  cmbTp->addItems(typeListTexts(convKind_));
  // A stored type beyond the list gives no selection. With 5 types and convtyp 7, the index is -1
  // and updateEnabled keeps 実行 disabled.
  cmbTp->setCurrentIndex(settings_.convtyp < cmbTp->count() ? settings_.convtyp : -1);
  // Called directly because setCurrentIndex emits nothing when the index does not change; adding
  // items has already selected index 0.
  typeChosen(cmbTp->currentIndex());
  // Set before kindChosen so that its updateEnabled sees single files chosen.
  Opt[0]->setChecked(true);
  kindChosen();
}

void frmLog::typeChosen(int type) {
  lbConv->setText(typeLabel(convKind_, type));
  const int kind = preselectedFileKind(convKind_, type);
  // A negative kind leaves the file kind as the user had it. A change here also fires kindChosen
  // through the signal.
  if (kind >= 0) cmbKnd->setCurrentIndex(kind);
  updateEnabled();
}

void frmLog::kindChosen() {
  lists_->setFilePattern(kindPattern(cmbKnd->currentIndex()));
  // The all-files kind forces 個別選択, since manualWorkList refuses 全て for that kind. updateEnabled
  // then disables both options.
  if (cmbKnd->currentIndex() == kAllFilesKind) Opt[0]->setChecked(true);
  updateEnabled();
}

void frmLog::updateEnabled() {
  const bool allFiles = cmbKnd->currentIndex() == kAllFilesKind;
  for (QRadioButton* o : Opt) o->setEnabled(!allFiles && !running_);
  // The file list takes part only with single files.
  lists_->files->setEnabled(Opt[0]->isChecked() && !running_);
  // Nothing can be changed, started again or closed while the conversions go on.
  for (QWidget* w : std::initializer_list<QWidget*>{cmbTp, cmbKnd, lists_->drives, lists_->folders, Cmd[1]})
    w->setEnabled(!running_);
  // Running also needs a conversion type to be chosen.
  Cmd[0]->setEnabled(!running_ && cmbTp->currentIndex() >= 0);
}

bool frmLog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmbKnd && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return or Enter in the kind list applies the kind at once and is consumed, so the key goes
    // no further.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      kindChosen();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmLog::runClicked() {
  // Guards against a second start while the conversions are running.
  if (running_) return;
  const WorkList work =
      manualWorkList(lists_->path(), Opt[1]->isChecked(), cmbKnd->currentIndex(), lists_->selectedFiles());
  // A refused list starts nothing and leaves the dialog idle.
  if (!work.refusal.isEmpty()) {
    ShowMsg(QStringLiteral("実行不可"), work.refusal, ui::MsgInfoOk);
    return;
  }
  setRunning(true);
  // The conversions end in the event loop; the window stays busy and open until the last.
  QPointer<frmLog> self(this);
  runWorkList(
      runner_, convKind_, cmbTp->currentIndex(), settings_.convlocate, work.paths,
      [self](const RunResult& r) {
        if (self) emit self->conversionDone(r);
      },
      [self] {
        if (!self) return;
        // The flag is cleared first, so the busy cursor pushed when the run started is popped once
        // before accept ends exec.
        self->setRunning(false);
        self->accept();
      });
}

void frmLog::setRunning(bool on) {
  running_ = on;
  updateEnabled();
  // Override cursors stack, so each setRunning(true) must be followed by exactly one
  // setRunning(false).
  if (on) QApplication::setOverrideCursor(Qt::BusyCursor);
  else QApplication::restoreOverrideCursor();
}

void frmLog::reject() {
  // This covers Escape as well as ｷｬﾝｾﾙ.
  if (!running_) QDialog::reject();
}

void frmLog::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open during the run.
  if (running_) event->ignore();
  else QDialog::closeEvent(event);
}

}  // namespace conv
