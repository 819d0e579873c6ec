// frmMain: the window's placement, menus, tool bar and status bar, the window menu, and
// the exit steps. The commands themselves are in frmMain_commands.cpp.
#include "analyzer/shell/frmMain.h"

#include "analyzer/browse/list_texts.h"
#include "analyzer/browse/view_controller_gui.h"
#include "analyzer/shell/main_commands.h"
#include "analyzer/shell/main_settings.h"
#include "analyzer/ui/desktop_opener.h"
#include "analyzer/shell/status_panel_gui.h"
#include "analyzer/shell/status_texts.h"
#include "analyzer/ui/twips.h"
#include "common/settings_store.h"
#include "common/text_utils.h"
#include "platform/ui/qt_icons.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

struct ViewButton {
  const char* caption;
  const char* tip;
};
const ViewButton kViewButtons[6] = {
    {"全ｱﾄﾞﾚｽ", "全ｱﾄﾞﾚｽのﾛｸﾞを表示"},
    {"ﾌﾟﾗｲﾍﾞｰﾄ", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽのみﾛｸﾞ表示"},
    {"ｸﾞﾛｰﾊﾞﾙ", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽのみﾛｸﾞ表示"},
    {"指定ｱﾄﾞﾚｽ", "指定ｱﾄﾞﾚｽのみﾛｸﾞ表示"},
    {"ｱｸｾｽｴﾗｰ", "ｱｸｾｽｴﾗｰのあるﾛｸﾞ表示"},
    {"期間指定", "表示期間を指定"},
};

// Menu items that follow the view commands' enabled state.
const char* const kViewItems[] = {"mnuViewNormalOnly", "mnuViewAll",    "mnuViewSpecified",
                                  "mnuViewErrors",     "mnuViewPeriod", "mnuViewGlobal",
                                  "mnuViewPrivate", "mnuFileReport"};

}  // namespace

// The pictures live in the static window library; they have to be registered by hand.
static void initResources() { Q_INIT_RESOURCE(analyzer); }

frmMain::frmMain(Session session, QWidget* parent)
    : QMainWindow(parent), session_(std::move(session)) {
  initResources();
  setObjectName(QStringLiteral("frmMain"));
  setCaption(MainCaption(false));
  setWindowIcon(ui::themedIcon(QStringLiteral("tavrin"), QStringLiteral(":/icons/tavrin.svg")));
  programEnd_ = [this] {
    // Ends the event loop; nothing of the exit steps runs.
    QCoreApplication::exit(0);
  };
  openUrl_ = [](const QUrl& url) { return ui::OpenWithDesktop(url); };

  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MDIForm"));
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);

  applyPlacement();
  readSettings();
  buildMenus();
  ToolMake();
  buildStatusBar();
  if (designedSize_) widenForStatusText();
  views_ = std::make_unique<ViewController>(*this, browse_, this);

  setStatusText(2, NoSaveFileText());
  session_.dataState = 0;
}

frmMain::~frmMain() {
  // Children that refer to the view controller go first.
  if (mdi_) {
    for (QMdiSubWindow* w : mdi_->subWindowList()) delete w;
  }
  views_.reset();
}

void frmMain::applyPlacement() {
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpiX = sc ? sc->logicalDotsPerInchX() : 96.0;
  const double dpiY = sc ? sc->logicalDotsPerInchY() : 96.0;
  const MainPlacement p = ReadPlacement(SettingsStore::analyzer());
  switch (p.kind) {
    case MainPlacement::Restore:
      move(twipsToPixels(p.twips.x(), dpiX), twipsToPixels(p.twips.y(), dpiY));
      resize(twipsToPixels(p.twips.width(), dpiX), twipsToPixels(p.twips.height(), dpiY));
      restoredTwips_ = p.twips;
      restoredPixels_ = QRect(pos(), size());
      designedSize_ = !p.sizeStored;
      break;
    case MainPlacement::Maximized:
      resize(twipsToPixels(kDesignedWidthTw, dpiX), twipsToPixels(kDesignedHeightTw, dpiY));
      startMaximized_ = true;
      designedSize_ = true;
      break;
    case MainPlacement::Designed:
      resize(twipsToPixels(p.twips.width(), dpiX), twipsToPixels(p.twips.height(), dpiY));
      designedSize_ = true;
      break;
  }
}

// Without a stored size the window opens wide enough for the status text of a log of a
// million rows in its longest view, beside the other three panels, as far as the screen
// allows.
void frmMain::widenForStatusText() {
  const QDateTime first(QDate(2016, 12, 1), QTime(0, 0));
  const QDateTime last(QDate(2016, 12, 31), QTime(23, 59));
  const QString text1 = ListStatusText(PeriodLabel(first, last), 1000000, 1000000,
                                       ViewLabel(ViewPrivate, true));
  const QString text2 = SaveFileStatusText(QStringLiteral("ex161231.mdb"), qint64(999) * 1024 * 1024);
  const auto widthOf = [](const QLabel* l, const QString& t) {
    const QMargins m = l->contentsMargins();
    return l->fontMetrics().horizontalAdvance(t) + m.left() + m.right() + 2 * l->frameWidth();
  };
  QStatusBar* sb = statusBar();
  const int spacing = sb->layout() ? std::max(0, sb->layout()->spacing()) : 6;
  int need = status1_->widthFor(text1) + widthOf(panels_[1], text2) +
             widthOf(panels_[2], QStringLiteral("0000/00/00")) + widthOf(panels_[3], QStringLiteral("00:00")) +
             4 * (spacing + 4) + 24;  // the gaps between panels and the size grip
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  if (sc) need = std::min(need, sc->availableGeometry().width() - (frameGeometry().width() - width()));
  if (need > width()) {
    resize(need, height());
    // Widened, the window no longer has the size it was restored with: the new one is saved.
    restoredPixels_ = QRect();
  }
}

void frmMain::readSettings() { LoadMainSettings(SettingsStore::analyzer(), session_); }

void frmMain::showAtStart() {
  if (startMaximized_)
    showMaximized();
  else
    show();
}

QAction* frmMain::addItem(QMenu* menu, const QString& name, const QString& text, void (frmMain::*slot)()) {
  auto* a = new QAction(text, this);
  a->setObjectName(name);
  if (slot) connect(a, &QAction::triggered, this, slot);
  menu->addAction(a);
  return a;
}

QAction* frmMain::menuItem(const QString& name) const { return findChild<QAction*>(name); }

QAction* frmMain::toolButton(const QString& key) const {
  return findChild<QAction*>(QStringLiteral("tb_") + key);
}

void frmMain::buildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
  file->setObjectName(QStringLiteral("mnuFile"));
  QAction* open = addItem(file, QStringLiteral("mnuFileOpen"), QStringLiteral("log形式ﾌｧｲﾙを開く(&O)"));
  addItem(file, QStringLiteral("mnuFileConnect"), QStringLiteral("ｻｰﾊﾞｰに接続(&C)..."), &frmMain::ConnectCommand);
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, [this] { LogOpen(0); });
  QAction* open2 = addItem(file, QStringLiteral("mnuFileOpen2"), QStringLiteral("mdb形式ﾌｧｲﾙを開く(&M)"));
  connect(open2, &QAction::triggered, this, [this] { MdbOpen(0); });
  file->addSeparator();
  addItem(file, QStringLiteral("mnuFileClose"), QStringLiteral("閉じる(&L)"), &frmMain::CloseCommand)->setEnabled(false);
  QAction* save = addItem(file, QStringLiteral("mnuFileSave"), QStringLiteral("上書き保存(&S)"), &frmMain::SaveCommand);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addItem(file, QStringLiteral("mnuFileSaveAs"), QStringLiteral("名前を付けて保存(&A)..."), &frmMain::SaveAsCommand);
  file->addSeparator();
  addItem(file, QStringLiteral("mnuFileReport"), QStringLiteral("HTMLﾚﾎﾟｰﾄ出力(&R)..."), &frmMain::ReportCommand);
  file->addSeparator();
  addItem(file, QStringLiteral("mnuFileExit"), QStringLiteral("終了(&X)"), nullptr);
  connect(menuItem(QStringLiteral("mnuFileExit")), &QAction::triggered, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  view->setObjectName(QStringLiteral("mnuView"));
  const char* viewNames[5] = {"mnuViewAll", "mnuViewPrivate", "mnuViewGlobal", "mnuViewSpecified", "mnuViewErrors"};
  const char* viewTexts[5] = {"全ｱﾄﾞﾚｽ(&A)", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ(&P)", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ(&G)", "指定ｱﾄﾞﾚｽ(&T)",
                              "ｱｸｾｽｴﾗｰ(&E)"};
  for (int i = 0; i < 5; ++i) {
    QAction* a = addItem(view, QString::fromUtf8(viewNames[i]), QString::fromUtf8(viewTexts[i]));
    connect(a, &QAction::triggered, this, [this, i] { ToolCmdClick(i); });
  }
  view->addSeparator();
  QAction* period = addItem(view, QStringLiteral("mnuViewPeriod"), QStringLiteral("期間指定(&D)"));
  connect(period, &QAction::triggered, this, [this] { ToolCmdClick(5); });
  QAction* normal = addItem(view, QStringLiteral("mnuViewNormalOnly"), QStringLiteral("正常ｱｸｾｽ分のみ対象(&O)"));
  normal->setCheckable(true);
  // The item and the tool bar box are one switch: each follows the other (ToolMake ties
  // the box to the item).
  connect(normal, &QAction::toggled, this, [this](bool on) {
    if (Check1) Check1->setChecked(on);
  });
  view->addSeparator();
  QAction* tb = addItem(view, QStringLiteral("mnuViewToolbar"), QStringLiteral("ﾂｰﾙ ﾊﾞｰ(&T)"));
  tb->setCheckable(true);
  tb->setChecked(true);
  connect(tb, &QAction::toggled, this, [this](bool on) {
    if (tbToolBar) tbToolBar->setVisible(on);
  });
  QAction* sb = addItem(view, QStringLiteral("mnuViewStatusBar"), QStringLiteral("ｽﾃｰﾀｽ ﾊﾞｰ(&B)"));
  sb->setCheckable(true);
  sb->setChecked(true);
  connect(sb, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });

  QMenu* opt = menuBar()->addMenu(QStringLiteral("設定(&O)"));
  opt->setObjectName(QStringLiteral("mnuOption"));
  addItem(opt, QStringLiteral("mnuOptDisplay"), QStringLiteral("表示ｵﾌﾟｼｮﾝ(&D)"), &frmMain::OptionsCommand);
  addItem(opt, QStringLiteral("mnuOptTally"), QStringLiteral("集計ｵﾌﾟｼｮﾝ(&C)"), &frmMain::Options2Command);
  opt->addSeparator();
  QAction* back = addItem(opt, QStringLiteral("mnuOptEraseBack"), QStringLiteral("画面印刷で背景色を消す(&B)"));
  back->setCheckable(true);
  back->setChecked(session_.prefs.prnBackC == 1);
  connect(back, &QAction::toggled, this, [this](bool on) { session_.prefs.prnBackC = on ? 1 : 0; });
  opt->addSeparator();
  addItem(opt, QStringLiteral("mnuOptReset"), QStringLiteral("環境初期化(&N)"), &frmMain::EnvironmentReset);

  QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
  tools->setObjectName(QStringLiteral("mnuTool"));
  addItem(tools, QStringLiteral("mnuToolConvert"), QStringLiteral("Tavrin Convert(&C)"), &frmMain::ConverterCommand);
  tools->addSeparator();
  connect(addItem(tools, QStringLiteral("mnuToolPing"), QStringLiteral("Ping(&P)")), &QAction::triggered, this,
          [this] { PingCommand(false); });
  connect(addItem(tools, QStringLiteral("mnuToolTracert"), QStringLiteral("Tracert(&T)")), &QAction::triggered, this,
          [this] { PingCommand(true); });

  windowMenu_ = menuBar()->addMenu(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
  windowMenu_->setObjectName(QStringLiteral("mnuWindow"));
  const char* arrangeNames[4] = {"mnuWindowCascade", "mnuWindowTileH", "mnuWindowTileV", "mnuWindowIcons"};
  const char* arrangeTexts[4] = {"重ねて表示(&C)", "上下に並べて表示(&H)", "左右に並べて表示(&V)", "ｱｲｺﾝの整列(&A)"};
  for (int i = 0; i < 4; ++i) {
    QAction* a = addItem(windowMenu_, QString::fromUtf8(arrangeNames[i]), QString::fromUtf8(arrangeTexts[i]));
    connect(a, &QAction::triggered, this, [this, i] { arrange(i); });
  }
  connect(windowMenu_, &QMenu::aboutToShow, this, &frmMain::fillWindowMenu);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  addItem(help, QStringLiteral("mnuHelpGuide"), QStringLiteral("操作ｶﾞｲﾄﾞ(&G)..."), &frmMain::HelpCommand);
  help->addSeparator();
  addItem(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), &frmMain::AboutCommand);

  for (const char* name : kViewItems) menuItem(QString::fromUtf8(name))->setEnabled(false);
}

void frmMain::ToolMake() {
  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = sc ? sc->logicalDotsPerInchX() : 96.0;

  tbToolBar = addToolBar(QStringLiteral("tbToolBar"));
  tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
  tbToolBar->setMovable(false);
  tbToolBar->setIconSize(QSize(16, 16));
  // The designed width just holds every command; Qt's default spacing would push the
  // check box into the overflow.
  tbToolBar->layout()->setSpacing(0);
  tbToolBar->setContentsMargins(0, 0, 0, 0);
  // Each picture by its freedesktop name from the desktop's theme, else our own.
  const auto button = [&](const QString& key, const char* themeName, const QString& tip, QAction* item) {
    auto* a = new QAction(ui::themedIcon(QLatin1String(themeName), QStringLiteral(":/icons/") + key + QStringLiteral(".svg")),
                          tip, this);
    a->setObjectName(QStringLiteral("tb_") + key);
    a->setToolTip(tip);
    // A button does what its menu item does, and is enabled with it.
    connect(a, &QAction::triggered, item, &QAction::trigger);
    connect(item, &QAction::enabledChanged, a, &QAction::setEnabled);
    a->setEnabled(item->isEnabled());
    tbToolBar->addAction(a);
    return a;
  };
  button(QStringLiteral("open"), "document-open", QStringLiteral("log形式ﾌｧｲﾙを開く"), menuItem(QStringLiteral("mnuFileOpen")));
  button(QStringLiteral("open2"), "server-database", QStringLiteral("mdb形式ﾌｧｲﾙを開く"), menuItem(QStringLiteral("mnuFileOpen2")));
  button(QStringLiteral("save"), "document-save", QStringLiteral("上書き保存"), menuItem(QStringLiteral("mnuFileSave")));
  setSaveEnabled(false);
  tbToolBar->addSeparator();
  button(QStringLiteral("convert"), "system-run", QStringLiteral("ﾛｸﾞ変換"), menuItem(QStringLiteral("mnuToolConvert")));
  if (!ConverterPresent(session_.appDir)) menuItem(QStringLiteral("mnuToolConvert"))->setEnabled(false);
  tbToolBar->addSeparator();

  const int viewWidth = twipsToPixels(1032, dpi);
  for (int i = 0; i < 6; ++i) {
    if (i == 5) tbToolBar->addSeparator();
    auto* b = new QPushButton(QString::fromUtf8(kViewButtons[i].caption), tbToolBar);
    b->setObjectName(QStringLiteral("ToolCmd%1").arg(i));
    b->setToolTip(QString::fromUtf8(kViewButtons[i].tip));
    b->setFixedWidth(viewWidth);
    b->setFocusPolicy(Qt::NoFocus);
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, this, [this, i] { ToolCmdClick(i); });
    tbToolBar->addWidget(b);
    ToolCmd[size_t(i)] = b;
  }
  tbToolBar->addSeparator();
  Check1 = new QCheckBox(QStringLiteral("正常ｱｸｾｽ分のみ対象"), tbToolBar);
  Check1->setObjectName(QStringLiteral("Check1"));
  Check1->setFixedWidth(twipsToPixels(2175, dpi));
  Check1->setFocusPolicy(Qt::NoFocus);
  Check1->setChecked(session_.prefs.accessViewFlg == 1);
  Check1->setEnabled(false);
  connect(Check1, &QCheckBox::toggled, this, &frmMain::check1Changed);
  QAction* item = menuItem(QStringLiteral("mnuViewNormalOnly"));
  item->setChecked(Check1->isChecked());
  connect(Check1, &QCheckBox::toggled, item, &QAction::setChecked);
  tbToolBar->addWidget(Check1);
}

void frmMain::buildStatusBar() {
  QStatusBar* sb = statusBar();
  sb->setObjectName(QStringLiteral("sbStatusBar"));
  sb->setSizeGripEnabled(true);
  for (size_t i = 0; i < panels_.size(); ++i) {
    QLabel* l = i == 0 ? (status1_ = new StatusPanel(this)) : new QLabel(this);
    l->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setContentsMargins(4, 0, 4, 0);
    panels_[i] = l;
  }
  status1_->setFullText(DesignedStatusText());
  // Panel 1 takes whatever the other panels leave.
  sb->addWidget(panels_[0], 1);
  sb->addPermanentWidget(panels_[1]);
  sb->addPermanentWidget(panels_[2]);
  sb->addPermanentWidget(panels_[3]);

  clock_ = new QTimer(this);
  clock_->setTimerType(Qt::PreciseTimer);
  clock_->setSingleShot(true);
  connect(clock_, &QTimer::timeout, this, &frmMain::updateClock);
  updateClock();
}

void frmMain::updateClock() {
  const QDateTime now = QDateTime::currentDateTime();
  panels_[2]->setText(now.toString(QStringLiteral("yyyy/MM/dd")));
  panels_[3]->setText(now.toString(QStringLiteral("H:mm")));
  // Just after the next second boundary.
  clock_->start(1000 - now.time().msec() + 5);
}

// The caption set by the program; the title shown may carry a maximized child's name.
QString frmMain::caption() const { return caption_; }

void frmMain::setCaption(const QString& caption) {
  caption_ = caption;
  setWindowTitle(caption);
}

void frmMain::setStatusText(int panel, const QString& text) {
  if (panel < 1 || panel > 4) return;
  if (panel == 1) {
    status1_->setFullText(text);
    return;
  }
  panels_[size_t(panel - 1)]->setText(text);
  // A narrow window cuts the status text; the whole of it stays readable as a tip.
  panels_[size_t(panel - 1)]->setToolTip(text);
}

QString frmMain::statusText(int panel) const {
  if (panel == 1) return status1_->fullText();
  if (panel >= 2 && panel <= 4) return panels_[size_t(panel - 1)]->text();
  return QString();
}

void frmMain::toolOn(bool enabled) {
  for (QPushButton* b : ToolCmd) b->setEnabled(enabled);
  Check1->setEnabled(enabled);
  for (const char* name : kViewItems) menuItem(QString::fromUtf8(name))->setEnabled(enabled);
}

bool frmMain::viewCommandsEnabled() const { return ToolCmd[0]->isEnabled(); }

bool frmMain::normalAccessOnly() const { return Check1->isChecked(); }

void frmMain::setSaveEnabled(bool enabled) {
  // A server's rows are saved only under a new name, into a file of their own.
  menuItem(QStringLiteral("mnuFileSave"))->setEnabled(enabled && !session_.server);
  menuItem(QStringLiteral("mnuFileClose"))->setEnabled(enabled);
  menuItem(QStringLiteral("mnuFileSaveAs"))->setEnabled(enabled);
}

void frmMain::check1Changed(bool checked) {
  session_.prefs.accessViewFlg = checked ? 1 : 0;
  if (views_) views_->normalAccessOnlyChanged();
}

// --- window menu -------------------------------------------------------------------

void frmMain::fillWindowMenu() {
  const QList<QAction*> actions = windowMenu_->actions();
  for (int i = 4; i < actions.size(); ++i) {
    windowMenu_->removeAction(actions[i]);
    if (actions[i]->parent() == windowMenu_) delete actions[i];
  }
  const QList<QMdiSubWindow*> list = mdi_->subWindowList(QMdiArea::CreationOrder);
  if (list.isEmpty()) return;
  windowMenu_->addSeparator();
  int n = 0;
  for (QMdiSubWindow* w : list) {
    ++n;
    QAction* a = windowMenu_->addAction(
        (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + w->windowTitle());
    // Only the current window carries a mark; the others show no empty box.
    if (w == mdi_->currentSubWindow()) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    QPointer<QMdiSubWindow> p(w);
    connect(a, &QAction::triggered, this, [this, p] {
      if (!p) return;
      if (p->isMinimized()) p->showNormal();
      mdi_->setActiveSubWindow(p);
    });
  }
}

void frmMain::arrange(int how) {
  const QRect area = mdi_->viewport()->rect();
  QList<QMdiSubWindow*> open, icons;
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isVisible()) continue;
    (w->isMinimized() ? icons : open) << w;
  }
  if (how == 0 && !open.isEmpty()) {
    // Each window steps down by a whole title bar, so every caption stays in sight.
    for (QMdiSubWindow* w : open)
      if (w->isMaximized()) w->showNormal();
    const int step = open.first()->widget() ? open.first()->widget()->geometry().top() : 24;
    const QList<QRect> rects = CascadeRects(int(open.size()), area, step);
    for (int i = 0; i < open.size(); ++i) {
      open[i]->setGeometry(rects[i]);
      open[i]->raise();
    }
    mdi_->setActiveSubWindow(open.last());
  } else if (how == 1 || how == 2) {
    const QList<QRect> rects = TileRects(int(open.size()), area, how == 2);
    for (int i = 0; i < open.size(); ++i) {
      if (open[i]->isMaximized()) open[i]->showNormal();
      open[i]->setGeometry(rects[i]);
    }
  } else if (how == 3 && !icons.isEmpty()) {
    const QList<QRect> rects = IconRects(int(icons.size()), area, icons.first()->size());
    for (int i = 0; i < icons.size(); ++i) icons[i]->move(rects[i].topLeft());
  }
}

// The tool bar's buttons keep their tips in tool tips; only the import and the list
// windows write the status bar.
bool frmMain::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(event);
}

// --- exit --------------------------------------------------------------------------

int frmMain::winState() const {
  if (isMinimized()) return WinMinimized;
  if (isMaximized()) return WinMaximized;
  return WinNormal;
}

void frmMain::closeEvent(QCloseEvent* event) {
  if (unloaded_) {
    event->accept();
    return;
  }
  unloaded_ = true;
  unloadChildren(false);

  const QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpiX = sc ? sc->logicalDotsPerInchX() : 96.0;
  const double dpiY = sc ? sc->logicalDotsPerInchY() : 96.0;
  QRect twips(pixelsToTwips(pos().x(), dpiX), pixelsToTwips(pos().y(), dpiY),
              pixelsToTwips(width(), dpiX), pixelsToTwips(height(), dpiY));
  // A window that was not moved or sized keeps its stored values exactly, so that
  // rounding to pixels does not creep from run to run.
  if (restoredPixels_ == QRect(pos(), size())) twips = restoredTwips_;
  SaveMainSettings(SettingsStore::analyzer(), session_, winState(), twips);
  DeleteWorkDb(session_);
  event->accept();
}
