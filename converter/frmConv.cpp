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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace conv {
namespace {

const QString kTitle = QStringLiteral("Tavrin Convert");
const QString kBelowLogLabel = QStringLiteral("(ﾛｸﾞﾌｧｲﾙ場所)/ConvLog内");

// A label that shows a folder found from the server: blue, cut to the room it has, the
// whole path in its tip.
QLabel* folderLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setStyleSheet(QStringLiteral("color: blue;"));
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return l;
}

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

void frmConv::buildLayout() {
  cmbTyp3 = new QComboBox(this);
  cmbTyp3->setObjectName(QStringLiteral("cmbTyp3"));
  cmbTyp4 = new QComboBox(this);
  cmbTyp4->setObjectName(QStringLiteral("cmbTyp4"));
  cmbVer = new QComboBox(this);
  cmbVer->setObjectName(QStringLiteral("cmbVer"));
  cmbVer->addItems({QStringLiteral("IIS3ﾀｲﾌﾟ"), QStringLiteral("IIS4以降")});
  cmbVer->setCurrentIndex(-1);
  cmbVer->setToolTip(QStringLiteral("convlog.exeのﾊﾞｰｼﾞｮﾝﾀｲﾌﾟ"));
  lbConv = new QLabel(this);
  lbConv->setObjectName(QStringLiteral("lbConv"));
  lbConv->setAlignment(Qt::AlignCenter);
  lbConv->setStyleSheet(QStringLiteral("QLabel { background: #d4d4d4; border: 1px solid #808080; font-weight: bold; padding: 2px; }"));

  auto* top = new QGridLayout;
  top->addWidget(new QLabel(QStringLiteral("ｺﾝﾊﾞｰﾄ内容："), this), 0, 0);
  top->addWidget(cmbTyp3, 0, 1, 1, 2);
  top->addWidget(cmbTyp4, 0, 1, 1, 2);  // the two lists share one spot
  top->addWidget(cmbVer, 1, 1);
  top->addWidget(lbConv, 1, 2);
  top->setColumnStretch(2, 1);

  const auto label = [this](const char* name) {
    QLabel* l = folderLabel(this);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  lbLogDir = label("lbLogDir");
  lbConvDir = label("lbConvDir");
  lbNextRun = label("lbNextRun");
  lbExeDir = label("lbExeDir");
  lbNextRun->setStyleSheet(QString());
  lbNextRun->setText(QStringLiteral("次回処理日："));
  const auto box = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->installEventFilter(this);
    return e;
  };
  txtLog = box("txtLog");
  txtConv = box("txtConv");
  txtExe = box("txtExe");
  txtGo = box("txtGo");
  txtGo->setMaxLength(10);
  txtGo->setAlignment(Qt::AlignCenter);
  txtGo->setFixedWidth(70);
  const auto refButton = [this](const char* name) {
    auto* b = new QPushButton(QStringLiteral("参照"), this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  cmdRefLog = refButton("cmdRefLog");
  cmdRefConv = refButton("cmdRefConv");
  cmdRefExe = refButton("cmdRefExe");
  const auto radio = [this](const QString& text, const QString& name, QWidget* frame) {
    auto* r = new QRadioButton(text, frame);
    r->setObjectName(name);
    return r;
  };

  // A folder frame: the server's folder on the first line, one's own on the second.
  const auto folderFrame = [&](const QString& title, QRadioButton** opts, const QString& first, QLabel* label,
                               QLineEdit* edit, QPushButton* ref, const QString& name) {
    auto* g = new QGroupBox(title, this);
    opts[0] = radio(first, name + QStringLiteral("0"), g);
    opts[1] = radio(QStringLiteral("場所を指定"), name + QStringLiteral("1"), g);
    auto* l = new QGridLayout(g);
    l->addWidget(opts[0], 0, 0);
    l->addWidget(label, 0, 1, 1, 2);
    l->addWidget(opts[1], 1, 0);
    l->addWidget(edit, 1, 1);
    l->addWidget(ref, 1, 2);
    l->setColumnStretch(1, 1);
    return g;
  };
  auto* gLog = folderFrame(QStringLiteral("<ﾛｸﾞﾌｧｲﾙの場所>"), optLog, QStringLiteral("IISの設定環境"), lbLogDir, txtLog,
                           cmdRefLog, QStringLiteral("optLog"));
  auto* gConv = folderFrame(QStringLiteral("<ｺﾝﾊﾞｰﾄﾛｸﾞﾌｧｲﾙの出力場所>"), optConv,
                            QStringLiteral("上記ﾛｸﾞﾌｧｲﾙ場所の下層ﾃﾞｨﾚｸﾄﾘ"), lbConvDir, txtConv, cmdRefConv,
                            QStringLiteral("optConv"));
  auto* gExe = folderFrame(QStringLiteral("<ConvLog.exeの場所>"), optExe, QStringLiteral("IISのｲﾝｽﾄｰﾙﾃﾞｨﾚｸﾄﾘ内"),
                           lbExeDir, txtExe, cmdRefExe, QStringLiteral("optExe"));

  auto* gTime = new QGroupBox(QStringLiteral("<ｺﾝﾊﾞｰﾄの実行ﾀｲﾐﾝｸﾞ>"), this);
  optTime[0] = radio(QStringLiteral("自動実行しない"), QStringLiteral("optTime0"), gTime);
  optTime[1] = radio(QStringLiteral("ﾛｸﾞ出力の翌日 (IISのﾛｸﾞ設定が毎日の場合)"), QStringLiteral("optTime1"), gTime);
  cmdManual = new QPushButton(QStringLiteral("手動実行"), gTime);
  cmdManual->setObjectName(QStringLiteral("cmdManual"));
  cmdManual->setToolTip(QStringLiteral("指定ﾌｧｲﾙを直接ｺﾝﾊﾞｰﾄ"));
  lbNextRun->setParent(gTime);
  txtGo->setParent(gTime);
  auto* lt = new QGridLayout(gTime);
  lt->addWidget(optTime[0], 0, 0);
  lt->addWidget(cmdManual, 0, 1);
  lt->addWidget(lbNextRun, 0, 2, 1, 2);
  lt->addWidget(optTime[1], 1, 0, 1, 2);
  auto* goRow = new QHBoxLayout;
  goRow->addWidget(new QLabel(QStringLiteral("処理時刻："), gTime));
  goRow->addWidget(txtGo);
  goRow->addStretch();
  lt->addLayout(goRow, 1, 2, 1, 2);
  lt->setColumnStretch(3, 1);

  chkStart = new QCheckBox(QStringLiteral("Windows起動時に自動起動させる"), this);
  chkStart->setObjectName(QStringLiteral("chkStart"));
  lbMsg = new QLabel(this);
  lbMsg->setObjectName(QStringLiteral("lbMsg"));
  lbMsg->setWordWrap(true);
  lbMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lbMsg->setMinimumHeight(fontMetrics().height() * 3 + 4);
  lbMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  cmdConfirm = new QPushButton(QStringLiteral("確定"), this);
  cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
  cmdConfirm->setToolTip(QStringLiteral("ﾀｽｸﾄﾚｲに常駐"));
  cmdEnd = new QPushButton(QStringLiteral("終了"), this);
  cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
  cmdAbout = new QPushButton(QStringLiteral("About"), this);
  cmdAbout->setObjectName(QStringLiteral("cmdAbout"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdConfirm, cmdEnd, cmdAbout}) {
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }

  // The option buttons of all four frames end on one line, so the boxes line up.
  int optWidth = optTime[0]->sizeHint().width();
  for (QRadioButton* r : {optLog[0], optConv[0], optExe[0]}) optWidth = qMax(optWidth, r->sizeHint().width());
  for (QRadioButton* r : {optLog[0], optLog[1], optConv[0], optConv[1], optExe[0], optExe[1], optTime[0]})
    r->setMinimumWidth(optWidth);

  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addWidget(gLog);
  lay->addWidget(gConv);
  lay->addWidget(gTime);
  lay->addWidget(gExe);
  lay->addWidget(chkStart);
  lay->addWidget(lbMsg);
  lay->addLayout(buttons);
  setFixedSize(QSize(580, sizeHint().height()));
}

QComboBox* frmConv::typeList(int kind) const { return kind == KindIis3 ? cmbTyp3 : cmbTyp4; }

void frmConv::startUp() {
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
  optTime[settings_.convtimtp == 1 ? 1 : 0]->setChecked(true);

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
  cmbTyp3->setCurrentIndex(-1);
  cmbTyp4->setCurrentIndex(-1);
  QComboBox* stored = iis_.IisMajor > 3 ? cmbTyp4 : cmbTyp3;
  if (settings_.convtyp < stored->count()) stored->setCurrentIndex(settings_.convtyp);

  const QString convlogDir = convlogDirInUse(settings_, iis_);
  env_ = checkEnvironment(iis_, txtLog->text(), convlogDir, [](const QString& exe) { return Verchk(exe); });
  ConvKind = env_.ready ? env_.convKind : KindIis3;
  // The kind list always names the list on show, also when the machine is not ready.
  cmbVer->setCurrentIndex(ConvKind);
  onTypeChanged(ConvKind);
  runner_.setExeDir(convlogDir);

  if (env_.ready) {
    showStatus(versionStatusText(iis_.IisMajor, env_.convlogVersion), true);
  } else {
    ShowMsg(envWarningTitle(), env_.warning, 40);
    showStatus(env_.warning, false);
  }

  tray_->add();
  if (env_.ready && settings_.convtyp >= 0) {
    goToTray();
    if (settings_.convtimtp > 0) startTimer();
  } else {
    adjustSize();
    if (QScreen* sc = screen()) move(sc->availableGeometry().center() - rect().center());
    show();
  }
  FormReady = true;
}

void frmConv::onKindChanged(int kind) {
  if (kind < 0) return;
  ConvKind = kind;
  QComboBox* list = typeList(kind);
  list->setCurrentIndex(-1);
  cmbTyp3->setVisible(kind == KindIis3);
  cmbTyp4->setVisible(kind == KindIis4);
  const int type = settings_.convtyp >= 0 && settings_.convtyp < list->count() ? settings_.convtyp : -1;
  list->setCurrentIndex(type);
  if (type < 0) onTypeChanged(kind);
}

void frmConv::onTypeChanged(int kind) {
  const int sel = typeList(kind)->currentIndex();
  cmdConfirm->setEnabled(sel >= 0);
  cmdManual->setEnabled(sel >= 0);
  lbConv->setText(typeLabel(kind, sel));
  if (kind == KindIis4) {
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
    if (txtConv->text().isEmpty()) txtConv->setText(iis_.IisLogDir);
    setFolderLabel(lbConvDir, QString());
    if (FormReady) txtConv->setFocus();
  } else {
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
  lbNextRun->setText(nextRunDateText(clock_.now(), readTimeText(txtGo->text()).value_or(settings_.convtime)));
}

void frmConv::pick(QLineEdit* box) {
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
  settings_ = c.settings;
  if (!c.ok) {
    if (!c.title.isEmpty()) ShowMsg(c.title, c.text, c.style);
    moveUserTo(int(c.moveTo));
    return false;
  }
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
  if (!writeConvSettings(*store, settings_))
    ShowMsg(kTitle, QStringLiteral("設定を保存できませんでした。\r\n") + store->filePath(), 30);
  if (settings_.convtimtp == 1) ShowNextRunDate();
  showStatus(versionStatusText(iis_.IisMajor, env_.convlogVersion), true);
  QString why;
  const bool writing = settings_.starttp == 1;
  if (!(writing ? SetAutoStart(places_.programPath, &why) : ClearAutoStart(&why))) {
    // The settings are saved and the schedule goes on; the user hears of the entry and
    // finds it again in the status line.
    const QString text = autoStartFailureText(writing, why);
    ShowMsg(kTitle, text, 30);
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

void frmConv::showStatus(const QString& text, bool ok) {
  lbMsg->setText(text);
  lbMsg->setStyleSheet(ok ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

void frmConv::showRunResult(const RunResult& r) {
  // A conversion whose record could not be written is told as well: the run log is the
  // only trace a run leaves.
  const QString logError = runner_.runLog().errorText();
  showStatus(logError.isEmpty() ? r.statusText() : r.statusText() + QStringLiteral("\r\n") + logError,
             r.ok() && logError.isEmpty());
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
  if (!(windowFlags() & Qt::WindowMinimizeButtonHint)) setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  showMinimized();
}

void frmConv::startTimer() {
  dailySchedule_.setJob({ConvKind, settings_.convtyp, settings_.loglocate, settings_.convlocate, settings_.convtime});
  dailySchedule_.start();
}

void frmConv::showFromTray() {
  parked_ = false;
  dailySchedule_.stop();
  showNormal();
  raise();
  activateWindow();
}

void frmConv::showAbout() {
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
  event->accept();
}

bool frmConv::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && settings_.convtimtp == 1 && FormReady) ShowNextRunDate();
  return QWidget::event(e);
}

void frmConv::changeEvent(QEvent* e) {
  // The minimized window stands in for the tray: opening it is showing the settings.
  if (e->type() == QEvent::WindowStateChange && parked_ && !isMinimized()) {
    parked_ = false;
    dailySchedule_.stop();
  }
  QWidget::changeEvent(e);
}

bool frmConv::runTimeBoxLeft() {
  if (checkingTime_) return true;
  checkingTime_ = true;
  const QString text = txtGo->text();
  const QString kept = runTimeLeft(text);
  checkingTime_ = false;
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
      if (box != txtGo || runTimeEntered(txtGo->text())) focusNextChild();
      return true;
    }
  } else if (e->type() == QEvent::FocusIn) {
    // After Qt's own handling, which selects the text when tabbing in.
    QTimer::singleShot(0, box, [this, box] {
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
