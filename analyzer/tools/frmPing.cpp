/*
 * Builds the ping and route-trace dialog in code and drives it. prepare sets the mode, caption,
 * prompt and address. showEvent shows the name-resolution box only in ping mode and centres the
 * window. Every edit or toggle refreshes the Run button's tooltip with the classic command line.
 * run hands the entries to PlanPing and then, when told to run, to StartPing.
 */
#include "analyzer/tools/frmPing.h"

#include "analyzer/tools/ping_run.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

frmPing::frmPing(QString tempDir, QString osFamily, std::function<bool(const QUrl&)> openFile, QWidget* parent)
    : QDialog(parent), tempDir_(std::move(tempDir)), osFamily_(std::move(osFamily)), openFile_(std::move(openFile)) {
  setObjectName(QStringLiteral("frmPing"));
  Label1 = new QLabel(this);
  txtIP = new QLineEdit(this);
  txtIP->setMinimumWidth(280);
  Label1->setBuddy(txtIP);
  chkPing = new QCheckBox(QStringLiteral("アドレスを解決してコンピュータ名に変える"), this);
  chkPing->setChecked(true);
  Check1 = new QCheckBox(QStringLiteral("ﾌｧｲﾙ出力"), this);
  cmd[0] = new QPushButton(QStringLiteral("実行"), this);
  cmd[1] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  // Cancel never takes the default role, so Enter in the address field always triggers 実行.
  cmd[1]->setAutoDefault(false);
  cmd[0]->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Check1);
  buttons->addStretch(1);
  buttons->addWidget(cmd[0]);
  buttons->addWidget(cmd[1]);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(txtIP);
  layout->addWidget(chkPing);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // A fixed-size layout fits the window to its contents, so hiding chkPing in trace mode shrinks
  // it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  connect(cmd[0], &QPushButton::clicked, this, &frmPing::run);
  connect(cmd[1], &QPushButton::clicked, this, &QDialog::reject);
  connect(txtIP, &QLineEdit::textChanged, this, &frmPing::updateTip);
  connect(chkPing, &QCheckBox::toggled, this, &frmPing::updateTip);
  connect(Check1, &QCheckBox::toggled, this, &frmPing::updateTip);
}

void frmPing::prepare(PingMode m, const QString& address) {
  mode_ = m;
  setWindowTitle(PingCaption(m));
  Label1->setText(PingPrompt());
  txtIP->setText(address);
  updateTip();
}

QString frmPing::address() const { return txtIP->text(); }

void frmPing::showEvent(QShowEvent* event) {
  // Hidden in trace mode, because both the program call and the tooltip ignore `resolve` for
  // tracing.
  chkPing->setVisible(mode() == PingMode::Ping);
  updateTip();
  txtIP->selectAll();
  txtIP->setFocus();
  QDialog::showEvent(event);
  // Done after the base showEvent, when rect() has its final size, and centred on the primary
  // screen's available area.
  if (const QScreen* sc = QGuiApplication::primaryScreen()) move(sc->availableGeometry().center() - rect().center());
}

void frmPing::updateTip() {
  const PingMode m = mode();
  const QString a = txtIP->text();
  const QString out = Check1->isChecked() ? PingOutputName(m, a, tempDir_) : QString();
  // An empty address shows no tooltip at all.
  cmd[0]->setToolTip(a.isEmpty() ? QString() : PingCommandText(m, chkPing->isChecked(), a, out, osFamily_));
}

void frmPing::run() {
  const PingRequest request{mode(), txtIP->text(), chkPing->isChecked(), Check1->isChecked()};
  const PingPlan plan = PlanPing(request, tempDir_);
  if (plan.step == PingStep::Close) {
    reject();
    return;
  }
  if (plan.step == PingStep::StayOpen) {
    txtIP->selectAll();
    txtIP->setFocus();
    return;
  }
  // Out of the way before the program's window comes up.
  setResult(QDialog::Accepted);
  // Hiding the dialog and letting events run clear it from the screen before the started program's
  // window appears. accept then ends the modal loop.
  hide();
  QCoreApplication::processEvents();
  StartPing(request, plan.outputPath, tempDir_, openFile_);
  accept();
}
