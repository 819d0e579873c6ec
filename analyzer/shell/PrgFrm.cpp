#include "analyzer/shell/PrgFrm.h"

#include "platform/ui/qt_dialog_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

PrgFrm::PrgFrm(QWidget* owner)
    : QDialog(nullptr, ui::fixedDialogFlags(false)), owner_(owner) {  // "中止" is the way out
  setObjectName(QStringLiteral("PrgFrm"));
  setWindowTitle(QStringLiteral("Logﾃﾞｰﾀ読込中"));
  Label2 = new QLabel(QStringLiteral("読込ﾃﾞｰﾀ数"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label1 = new QLabel(QStringLiteral("ﾃﾞｰﾀ取込み中..................."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // Long paths are cut at the window's edge; the tool tip shows them whole.
  Label1->setMinimumWidth(360);
  Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  PrgBar = new QProgressBar(this);
  PrgBar->setObjectName(QStringLiteral("PrgBar"));
  PrgBar->setRange(0, 100);
  PrgBar->setValue(0);
  Command1 = new QPushButton(QStringLiteral("中止"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  // Enter must not stop a run by accident: the button is never the default.
  Command1->setAutoDefault(false);
  Command1->setCursor(Qt::ArrowCursor);
  connect(Command1, &QPushButton::clicked, this, &PrgFrm::onStop);

  auto* lay = new QVBoxLayout(this);
  lay->addWidget(Label2);
  lay->addWidget(Label1);
  lay->addWidget(PrgBar);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Command1);
  row->addStretch();
  lay->addLayout(row);
  setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

PrgFrm::~PrgFrm() = default;

void PrgFrm::begin() {
  cancelFlag_ = false;
  Command1->setEnabled(true);
  if (owner_) {
    const QRect o = owner_->frameGeometry();
    move(o.center() - rect().center());
  } else if (QScreen* sc = QGuiApplication::primaryScreen()) {
    move(sc->availableGeometry().center() - rect().center());
  }
  show();
  // Kept above the owner like a child window, without being disabled along with it.
  if (owner_ && owner_->windowHandle() && windowHandle())
    windowHandle()->setTransientParent(owner_->windowHandle());
  raise();
  QCoreApplication::processEvents();
}

void PrgFrm::end() {
  setBusy(false);
  hide();
}

void PrgFrm::setCaption(const QString& text) { setWindowTitle(text); }

void PrgFrm::setLabel1(const QString& text) {
  Label1->setText(text);
  Label1->setToolTip(text);
}

void PrgFrm::setLabel2(const QString& text) { Label2->setText(text); }

void PrgFrm::setProgressRange(int minimum, int maximum) { PrgBar->setRange(minimum, maximum); }

void PrgFrm::setProgress(int value) { PrgBar->setValue(value); }

void PrgFrm::setBusy(bool busy) {
  busy_ = busy;
  // The hourglass shows over the window while it works; over "中止" the arrow stays.
  if (busy && !cancelFlag_)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

void PrgFrm::letEventsRun() { QCoreApplication::processEvents(); }

void PrgFrm::stopDeclined() {
  cancelFlag_ = false;
  Command1->setEnabled(true);
  setBusy(busy_);
  QCoreApplication::processEvents();
}

void PrgFrm::onStop() {
  cancelFlag_ = true;
  Command1->setEnabled(false);
  unsetCursor();
  QCoreApplication::processEvents();
}

void PrgFrm::closeEvent(QCloseEvent* e) {
  // No control box: the run decides when this window goes.
  if (isVisible()) e->ignore();
}

void PrgFrm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) return;  // a dialog would close itself on Escape
  QDialog::keyPressEvent(e);
}
