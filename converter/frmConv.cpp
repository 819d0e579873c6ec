/*
 * Implements the settings window. startUp reads the server's environment and the stored settings
 * into the controls and checks the environment. When convlog was found, it waits for convlog's
 * version before finishStartUp chooses between the tray and the screen. Radio buttons and list
 * changes run handlers that enable boxes and fill labels. Confirm and manual run both pass the
 * controls through ChkConf, whose settings are kept. Confirming saves, updates autostart and goes
 * to the tray, or to a minimized window when there is no tray, where DailySchedule runs the
 * conversions; showing the window again stops the schedule.
 */
#include "converter/frmConv.h"

#include "common/settings_store.h"
#include "common/show_msg.h"
#include "converter/autostart.h"
#include "converter/conf_check.h"
#include "converter/conv_types.h"
#include "converter/frmAbout.h"
#include "converter/qt_conv_icon.h"
#include "converter/qt_conv_tray.h"
#include "converter/run_time_rules.h"
#include "converter/version_check.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace conv {
namespace {

const QString kTitle = QStringLiteral("Tavrin Convert");
const QString kBelowLogLabel = QStringLiteral("(ﾛｸﾞﾌｧｲﾙ場所)/convlog内");

void setFolderLabel(QLabel* l, const QString& text) {
  l->setText(text);
  l->setToolTip(text);
}

}  // namespace

frmConv::frmConv(ConvPlaces places, ConvWindowHooks hooks, const Clock& clock, std::function<bool()> trayAvailable,
                 QWidget* parent)
    : QWidget(parent, ui::fixedDialogFlags()),
      places_(std::move(places)),
      hooks_(std::move(hooks)),
      clock_(clock),
      runner_(QString()),
      dailySchedule_(clock, runner_) {
  setObjectName(QStringLiteral("frmConv"));
  setWindowTitle(kTitle);
  setWindowIcon(convIcon());
  tray_ = new ConvTray(this, std::move(trayAvailable));
  buildLayout();

  connect(cmbVer, &QComboBox::currentIndexChanged, this, &frmConv::onKindChanged);
  connect(cmbTyp3, &QComboBox::currentIndexChanged, this, [this] { onTypeChanged(KindIis3); });
  connect(cmbTyp4, &QComboBox::currentIndexChanged, this, [this] { onTypeChanged(KindIis4); });
  // Only the toggle that turns a button on is connected, so each pair calls its handler once per
  // change: with false for the first button and true for the second.
  const auto onChecked = [this](QRadioButton* b, auto handler, bool arg) {
    connect(b, &QRadioButton::toggled, this, [this, handler, arg](bool on) {
      if (on) (this->*handler)(arg);
    });
  };
  onChecked(optLog[0], &frmConv::onLogOption, false);
  onChecked(optLog[1], &frmConv::onLogOption, true);
  onChecked(optConv[0], &frmConv::onOutOption, false);
  onChecked(optConv[1], &frmConv::onOutOption, true);
  onChecked(optTime[0], &frmConv::onTimeOption, false);
  onChecked(optTime[1], &frmConv::onTimeOption, true);
  onChecked(optExe[0], &frmConv::onExeOption, false);
  onChecked(optExe[1], &frmConv::onExeOption, true);
  connect(cmdRefLog, &QPushButton::clicked, this, [this] { pick(txtLog); });
  connect(cmdRefConv, &QPushButton::clicked, this, [this] { pick(txtConv); });
  connect(cmdRefExe, &QPushButton::clicked, this, [this] { pick(txtExe); });
  connect(cmdManual, &QPushButton::clicked, this, &frmConv::manualRun);
  connect(cmdConfirm, &QPushButton::clicked, this, &frmConv::confirm);
  connect(cmdEnd, &QPushButton::clicked, this, &frmConv::endProgram);
  connect(cmdAbout, &QPushButton::clicked, this, &frmConv::showAbout);

  connect(&dailySchedule_, &DailySchedule::nextRunDate, lbNextRun, &QLabel::setText);
  // The result always goes to the status line; a tray balloon appears only when the run failed or
  // its run log could not be written.
  connect(&dailySchedule_, &DailySchedule::conversionDone, this, [this](const RunResult& r) {
    showRunResult(r);
    const QString logError = runner_.runLog().errorText();
    if (!r.ok() || !logError.isEmpty())
      tray_->showMessage(kTitle, logError.isEmpty() ? r.statusText() : r.statusText() + u'\n' + logError,
                         QSystemTrayIcon::Warning);
  });

  connect(tray_, &ConvTray::leftClicked, this, [this] {
    // Only a converter that sits in the tray answers; a window on screen is just raised.
    if (!isVisible() || isMinimized())
      showFromTray();
    else
      activateWindow();
  });
  connect(tray_->settingsAction(), &QAction::triggered, this, &frmConv::showFromTray);
  connect(tray_->aboutAction(), &QAction::triggered, this, &frmConv::showAbout);
  connect(tray_->exitAction(), &QAction::triggered, this, &frmConv::endProgram);
  // A tray that came up late takes over from the minimized window, unless the user has
  // opened the window meanwhile.
  connect(tray_, &ConvTray::appeared, this, [this] {
    if (parked_ && isMinimized()) {
      parked_ = false;
      hide();
    }
  });
}

frmConv::~frmConv() = default;

QComboBox* frmConv::typeList(int kind) const { return kind == KindIis3 ? cmbTyp3 : cmbTyp4; }

void frmConv::startUp() {
  // No daily run may fire while the environment and settings are being read again.
  dailySchedule_.stop();
  ZoneText();  // worked out once, before any conversion
  iis_ = readIisEnv(places_.windowsDir);
  settings_ = readConvSettings(*openConverterStore());

  // Each frame's box is filled before its option is chosen: choosing "場所を指定" fills
  // an empty box with the server's folder.
  if (settings_.logloctp != 0) {
    txtLog->setText(settings_.loglocate);
    optLog[1]->setChecked(true);
  } else {
    optLog[0]->setChecked(true);
  }
  if (settings_.convloctp != 0) {
    txtConv->setText(settings_.convlocate);
    optConv[1]->setChecked(true);
  } else {
    optConv[0]->setChecked(true);
  }
  txtGo->setText(shortTimeText(settings_.convtime));
  // Any stored value other than 1 is taken as no daily run.
  optTime[settings_.convtimtp == 1 ? 1 : 0]->setChecked(true);

  // This runs before the convlog option is set, so a folder replaced here shows in the box and is
  // stored on confirm.
  useSystemConvlogWhenMissing(settings_, iis_, places_.systemDir);
  if (settings_.exeloctp != 0) {
    txtExe->setText(settings_.exelocate);
    optExe[1]->setChecked(true);
  } else {
    optExe[0]->setChecked(true);
  }
  chkStart->setChecked(settings_.starttp == 1);

  cmbTyp3->addItems(typeListTexts(KindIis3));
  cmbTyp4->addItems(typeListTexts(KindIis4));
  // Both lists start with nothing selected. Only the list for the server's version takes the
  // stored type, and only within its length: stored type 2 on server 5 selects item 2 of cmbTyp4.
  cmbTyp3->setCurrentIndex(-1);
  cmbTyp4->setCurrentIndex(-1);
  QComboBox* stored = iis_.IisMajor > 3 ? cmbTyp4 : cmbTyp3;
  if (settings_.convtyp < stored->count()) stored->setCurrentIndex(settings_.convtyp);

  const QString convlogDir = convlogDirInUse(settings_, iis_);
  // The log box is read after its option has been applied, so a folder the user chose counts in
  // the check.
  env_ = checkEnvironment(iis_, txtLog->text(), convlogDir);
  runner_.setExeDir(convlogDir);
  if (env_.convlogPath.isEmpty()) {
    finishStartUp();
    return;
  }
  // The window waits for convlog's answer before it shows or goes to the tray.
  Verchk(env_.convlogPath, [self = QPointer<frmConv>(this)](double version) {
    if (!self) return;
    takeVersion(self->env_, version, self->iis_.IisMajor);
    self->finishStartUp();
  });
}

void frmConv::finishStartUp() {
  // Without convlog the older types are offered; a convlog found decides, also while the
  // rest of the settings is still missing.
  ConvKind = env_.convlogPath.isEmpty() ? KindIis3 : env_.convKind;
  // The kind list always names the list on show, also when the machine is not ready.
  cmbVer->setCurrentIndex(ConvKind);
  // Called directly because the kind list signals only when its index changes; a kind already on
  // show would otherwise leave the buttons and type label unset.
  onTypeChanged(ConvKind);

  if (env_.ready) {
    showVersion();
  } else {
    ShowMsg(envWarningTitle(), env_.warning, ui::MsgInfoOk);
    showStatus(env_.warning, false);
  }

  tray_->add();
  // Only a ready machine with a stored type goes straight to the tray. Otherwise the window is
  // sized, centred on its screen and shown.
  if (env_.ready && settings_.convtyp >= 0) {
    goToTray();
    if (settings_.convtimtp > 0) startTimer();
  } else {
    adjustSize();
    if (QScreen* sc = screen()) move(sc->availableGeometry().center() - rect().center());
    show();
  }
  // Set last, so handlers triggered during the start skip focus moves and the time check.
  FormReady = true;
  emit startUpDone();
}

void frmConv::onKindChanged(int kind) {
  // A cleared kind list (-1) changes nothing.
  if (kind < 0) return;
  ConvKind = kind;
  QComboBox* list = typeList(kind);
  // Clearing first means setting the stored type always moves the index and fires onTypeChanged.
  // With no type (-1) the index stays and nothing fires, hence the direct call below.
  list->setCurrentIndex(-1);
  cmbTyp3->setVisible(kind == KindIis3);
  cmbTyp4->setVisible(kind == KindIis4);
  const int type = settings_.convtyp >= 0 && settings_.convtyp < list->count() ? settings_.convtyp : -1;
  list->setCurrentIndex(type);
  if (type < 0) onTypeChanged(kind);
}

void frmConv::onTypeChanged(int kind) {
  const int sel = typeList(kind)->currentIndex();
  // Nothing selected (-1) disables both confirming and the manual run.
  cmdConfirm->setEnabled(sel >= 0);
  cmdManual->setEnabled(sel >= 0);
  lbConv->setText(typeLabel(kind, sel));
  if (kind == KindIis4) {
    // The time box is checked only for the newer kind and only once the window is ready; the older
    // kind just drops the box's tooltip.
    if (FormReady) applyW3CTime();
  } else {
    txtGo->setToolTip(QString());
  }
}

void frmConv::onLogOption(bool own) {
  txtLog->setEnabled(own);
  cmdRefLog->setEnabled(own);
  if (own) {
    if (txtLog->text().isEmpty()) txtLog->setText(iis_.IisLogDir);
    setFolderLabel(lbLogDir, QString());
    if (FormReady) txtLog->setFocus();
  } else {
    setFolderLabel(lbLogDir, iis_.IisLogDir);
  }
}

void frmConv::onOutOption(bool own) {
  txtConv->setEnabled(own);
  cmdRefConv->setEnabled(own);
  if (own) {
    // The output box is seeded with the server's log folder too, not an output folder of its own.
    if (txtConv->text().isEmpty()) txtConv->setText(iis_.IisLogDir);
    setFolderLabel(lbConvDir, QString());
    if (FormReady) txtConv->setFocus();
  } else {
    // With output below the log folder, the label shows a fixed description instead of a folder.
    setFolderLabel(lbConvDir, kBelowLogLabel);
  }
}

void frmConv::onTimeOption(bool daily) {
  if (daily) {
    if (FormReady) applyW3CTime();
    ShowNextRunDate();
    txtGo->setEnabled(true);
    if (FormReady) txtGo->setFocus();
  } else {
    txtGo->setEnabled(false);
    lbNextRun->clear();
  }
}

void frmConv::onExeOption(bool own) {
  txtExe->setEnabled(own);
  cmdRefExe->setEnabled(own);
  if (own) {
    if (txtExe->text().isEmpty()) txtExe->setText(iis_.IisInstallDir);
    setFolderLabel(lbExeDir, QString());
    if (FormReady) txtExe->setFocus();
  } else {
    setFolderLabel(lbExeDir, iis_.IisInstallDir);
  }
}

void frmConv::applyW3CTime() {
  const RunTimeBox b = ChkW3CTime(txtGo->text(), cmbTyp4->currentIndex(), settings_.convtime);
  txtGo->setText(b.text);
  txtGo->setToolTip(b.tip);
}

void frmConv::ShowNextRunDate() {
  // A box that cannot be read as a time falls back to the stored run time.
  lbNextRun->setText(nextRunDateText(clock_.now(), readTimeText(txtGo->text()).value_or(settings_.convtime)));
}

void frmConv::pick(QLineEdit* box) {
  // Without a picker hook the "参照" buttons do nothing.
  if (!hooks_.pickDir) return;
  box->setText(hooks_.pickDir(this, box->text(), places_.ownDir));
}

bool frmConv::runChkConf() {
  ConfForm f;
  f.convKind = ConvKind;
  f.selectedType = typeList(ConvKind)->currentIndex();
  f.logFromIis = optLog[0]->isChecked();
  f.logBox = txtLog->text();
  f.outBelowLog = optConv[0]->isChecked();
  f.outBox = txtConv->text();
  f.dailyRun = optTime[1]->isChecked();
  f.runTimeBox = txtGo->text();
  f.exeFromIis = optExe[0]->isChecked();
  f.exeBox = txtExe->text();
  f.autoStart = chkStart->isChecked();
  const ConfCheck c = ChkConf(f, iis_, settings_);
  // The settings are taken whatever the outcome, so values the check has already settled stay even
  // when it refuses.
  settings_ = c.settings;
  if (!c.ok) {
    // An empty title is a refusal without a message; the focus is still moved.
    if (!c.title.isEmpty()) ShowMsg(c.title, c.text, c.style);
    moveUserTo(int(c.moveTo));
    return false;
  }
  // Later runs use the convlog folder the check settled.
  runner_.setExeDir(settings_.exelocate);
  return true;
}

void frmConv::moveUserTo(int focus) {
  // Choosing "場所を指定" fills and focuses its box; when it is chosen already, the same
  // is done without the change.
  const auto own = [this](QRadioButton* opt, void (frmConv::*handler)(bool)) {
    if (opt->isChecked())
      (this->*handler)(true);
    else
      opt->setChecked(true);
  };
  switch (ConfFocus(focus)) {
    case ConfFocus::TypeList: typeList(ConvKind)->setFocus(); break;
    case ConfFocus::LogOwn: own(optLog[1], &frmConv::onLogOption); break;
    case ConfFocus::OutOwn: own(optConv[1], &frmConv::onOutOption); break;
    case ConfFocus::ExeOwn: own(optExe[1], &frmConv::onExeOption); break;
    case ConfFocus::ExeBox: txtExe->setFocus(); break;
    case ConfFocus::None: break;
  }
}

bool frmConv::confirm() {
  if (!runChkConf()) return false;
  const auto store = openConverterStore();
  // A failed save is reported, but the rest of confirming goes on with the settings in memory.
  if (!writeConvSettings(*store, settings_))
    ShowMsg(kTitle, QStringLiteral("設定を保存できませんでした。\r\n") + store->filePath(), ui::MsgWarnOk);
  if (settings_.convtimtp == 1) ShowNextRunDate();
  showVersion();
  // The folders just confirmed may name another convlog than the one asked at start.
  recheckVersion();
  QString why;
  const bool writing = settings_.starttp == 1;
  // A ticked box writes the autostart entry, an unticked one clears it; `why` receives the reason
  // for a failure.
  if (!(writing ? SetAutoStart(places_.programPath, &why) : ClearAutoStart(&why))) {
    // The settings are saved and the schedule goes on; the user hears of the entry and
    // finds it again in the status line.
    const QString text = autoStartFailureText(writing, why);
    ShowMsg(kTitle, text, ui::MsgWarnOk);
    showStatus(text, false);
  }
  goToTray();
  if (settings_.convtimtp > 0) startTimer();
  return true;
}

void frmConv::manualRun() {
  if (!runChkConf() || !hooks_.runManual) return;
  hooks_.runManual(this, settings_, ConvKind, runner_, [this](const RunResult& r) { showRunResult(r); });
}

void frmConv::showVersion() {
  showStatus(versionStatusText(iis_.IisMajor, env_.convlogVersion), true);
  versionShown_ = true;
}

void frmConv::recheckVersion() {
  // The folders just taken may name another convlog than the one asked at start.
  const QString exe = settings_.exelocate + QStringLiteral("/convlog");
  Verchk(exe, [self = QPointer<frmConv>(this), exe](double version) {
    if (!self) return;
    self->env_.convlogPath = exe;
    takeVersion(self->env_, version, self->iis_.IisMajor);
    // The status is refreshed only while the versions are still on show, so a message put up since
    // then is not overwritten.
    if (self->versionShown_) self->showVersion();
  });
}

void frmConv::showStatus(const QString& text, bool ok) {
  // Any other status ends the versions' display, which recheckVersion relies on.
  versionShown_ = false;
  lbMsg->setText(text);
  lbMsg->setStyleSheet(ok ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

void frmConv::showRunResult(const RunResult& r) {
  // A conversion whose record could not be written is told as well: the run log is the
  // only trace a run leaves.
  const QString logError = runner_.runLog().errorText();
  showStatus(logError.isEmpty() ? r.statusText() : r.statusText() + QStringLiteral("\r\n") + logError,
             r.ok() && logError.isEmpty());
  // The tray tip gets the result alone, without the run-log error.
  tray_->setTip(kTitle + u'\n' + r.statusText());
}

void frmConv::goToTray() {
  if (tray_->isShown()) {
    parked_ = false;
    hide();
    return;
  }
  // No tray on this desktop (or not yet): the window waits minimized instead, so the
  // program stays within reach.
  parked_ = true;
  // Minimizing needs the minimize button, which is added only when absent, since changing window
  // flags re-creates the window.
  if (!(windowFlags() & Qt::WindowMinimizeButtonHint)) setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  showMinimized();
}

void frmConv::startTimer() {
  // The job is a snapshot of the current kind and settings; later changes reach the schedule only
  // through another startTimer.
  dailySchedule_.setJob({ConvKind, settings_.convtyp, settings_.loglocate, settings_.convlocate, settings_.convtime});
  dailySchedule_.start();
}

void frmConv::showFromTray() {
  parked_ = false;
  // The daily run waits while the settings are on show; confirming starts it again.
  dailySchedule_.stop();
  showNormal();
  raise();
  activateWindow();
}

void frmConv::showAbout() {
  // Modal and on the stack: the call returns when the about window closes.
  frmAbout about(this);
  about.exec();
}

void frmConv::endProgram() {
  dailySchedule_.stop();
  tray_->remove();
  emit programEnded();
}

void frmConv::closeEvent(QCloseEvent* event) {
  endProgram();
  // Closing the window ends the program; only confirming sends it to the tray.
  event->accept();
}

bool frmConv::event(QEvent* e) {
  // The next run's date is worked out again on each activation, as the day may have changed while
  // the window was away.
  if (e->type() == QEvent::WindowActivate && settings_.convtimtp == 1 && FormReady) ShowNextRunDate();
  return QWidget::event(e);
}

void frmConv::changeEvent(QEvent* e) {
  // The minimized window stands in for the tray: opening it is showing the settings.
  if (e->type() == QEvent::WindowStateChange && parked_ && !isMinimized()) {
    parked_ = false;
    // As with showFromTray, no daily run goes on while the settings are on show.
    dailySchedule_.stop();
  }
  QWidget::changeEvent(e);
}

bool frmConv::runTimeBoxLeft() {
  // Guards against re-entry: a focus change raised while the box is being checked passes without a
  // second check.
  if (checkingTime_) return true;
  checkingTime_ = true;
  const QString text = txtGo->text();
  const QString kept = runTimeLeft(text);
  checkingTime_ = false;
  // Text the check keeps as it is lets the focus leave; otherwise the corrected text is put back
  // and the focus returns.
  if (kept == text) return true;
  txtGo->setText(kept);
  // Back into the box once the focus change under way has ended.
  QTimer::singleShot(0, txtGo, [this] { txtGo->setFocus(); });
  return false;
}

bool frmConv::eventFilter(QObject* watched, QEvent* e) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (!box) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter moves to the next control, from the time box only when its text is accepted; the key
      // is always consumed.
      if (box != txtGo || runTimeEntered(txtGo->text())) focusNextChild();
      return true;
    }
  } else if (e->type() == QEvent::FocusIn) {
    // After Qt's own handling, which selects the text when tabbing in.
    QTimer::singleShot(0, box, [this, box] {
      // The time box gets its whole text selected for retyping; other boxes get the caret at the
      // end, unselected.
      if (box == txtGo)
        box->selectAll();
      else
        box->end(false);
    });
  } else if (e->type() == QEvent::FocusOut && box == txtGo) {
    // Leaving the window (a message box, another program) is not leaving the box.
    const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) runTimeBoxLeft();
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace conv
