/*
 * A modal dialog where the user picks either a hard copy of the window or a CSV file, and for CSV
 * a heading line and a file name taken from a remembered history. The constructor builds the
 * widgets, loads the history and opens with the hard copy selected. optionChosen enables the CSV
 * controls only while that option is checked, and leaving the name box completes the name. OK
 * accepts the hard copy at once, or checks the CSV target through ConfirmCsvTarget. done saves the
 * history once, however the dialog closes.
 */
#include "analyzer/output/frmCSV.h"

#include "analyzer/ui/history_combo.h"
#include "common/settings_store.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// csvDir_ is a reference to the caller's string, which must outlive the dialog; browse writes the
// chosen folder into it, so the caller sees the change.
frmCSV::frmCSV(QString& csvDir, QWidget* parent) : QDialog(parent), csvDir_(csvDir) {
  setWindowTitle(QStringLiteral("出力選択"));

  Opt[0] = new QRadioButton(QStringLiteral("表示内容をハードコピー（画面印刷）します。"), this);
  Opt[1] = new QRadioButton(QStringLiteral("表示内容をCSV形式(ﾃｷｽﾄ)で出力します。"), this);
  auto* group = new QButtonGroup(this);
  group->addButton(Opt[0], 0);
  group->addButton(Opt[1], 1);
  Check1 = new QCheckBox(QStringLiteral("見出し行付加"), this);
  Check1->setChecked(true);
  Label1 = new QLabel(QStringLiteral("ﾌｧｲﾙ名："), this);
  cmbFile = new QComboBox(this);
  cmbFile->setEditable(true);
  cmbFile->setInsertPolicy(QComboBox::NoInsert);
  cmbFile->setMinimumWidth(260);
  Label1->setBuddy(cmbFile);
  Cmd[0] = new QPushButton(QStringLiteral("OK"), this);
  Cmd[1] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  Cmd[2] = new QPushButton(QStringLiteral("参照"), this);
  // Only Cmd[0] stays default, so Enter means OK whichever button has focus.
  for (QPushButton* b : Cmd) b->setAutoDefault(false);
  Cmd[0]->setDefault(true);

  auto* csv = new QGridLayout;
  csv->setContentsMargins(24, 0, 0, 0);
  csv->addWidget(Check1, 0, 0, 1, 3);
  csv->addWidget(Label1, 1, 0);
  csv->addWidget(cmbFile, 1, 1);
  csv->addWidget(Cmd[2], 1, 2);
  csv->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Cmd[0]);
  buttons->addWidget(Cmd[1]);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Opt[0]);
  layout->addWidget(Opt[1]);
  layout->addLayout(csv);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  // Open: nothing chosen yet, the hard copy selected, the history of names.
  result_.choice = OutputNothing;
  // The history fills the list, and the next two lines still open the edit box empty.
  setHistory(CsvHistory().read(SettingsStore::analyzer()));
  cmbFile->setCurrentIndex(-1);
  cmbFile->setEditText(QString());
  Opt[0]->setChecked(true);
  // Called directly because the toggled connection is only made below; without it the CSV controls
  // would stay enabled under a selected hard copy.
  optionChosen();

  connect(Opt[0], &QRadioButton::toggled, this, &frmCSV::optionChosen);
  // Opt[0]'s toggled signal also fires when this one turns on (one button group), so enabling is
  // handled there and this only moves focus.
  connect(Opt[1], &QRadioButton::toggled, this, [this](bool on) {
    if (on) cmbFile->setFocus();
  });
  connect(Cmd[0], &QPushButton::clicked, this, &frmCSV::okClicked);
  connect(Cmd[1], &QPushButton::clicked, this, [this] {
    // Cancel leaves no choice; reject reaches done, so the history is still written.
    result_.choice = OutputNothing;
    reject();
  });
  connect(Cmd[2], &QPushButton::clicked, this, &frmCSV::browse);
  if (cmbFile->lineEdit()) cmbFile->lineEdit()->installEventFilter(this);
}

QStringList frmCSV::history() const { return ui::comboHistory(*cmbFile); }

void frmCSV::setHistory(const QStringList& h) { ui::showComboHistory(*cmbFile, h); }

void frmCSV::optionChosen() {
  const bool csv = Opt[1]->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Cmd[2], Label1, Check1, cmbFile}) w->setEnabled(csv);
}

void frmCSV::completeName() {
  const QString name = cmbFile->currentText();
  const QString full = CompleteCsvName(name);
  // The text is replaced only when completion changed it.
  if (full != name) cmbFile->setEditText(full);
}

bool frmCSV::eventFilter(QObject* watched, QEvent* event) {
  // The event is never consumed; the completion only runs beside normal handling.
  if (event->type() == QEvent::FocusOut && watched == cmbFile->lineEdit()) completeName();
  return QDialog::eventFilter(watched, event);
}

void frmCSV::browse() {
  ui::FileDialogRequest request;
  request.title = QStringLiteral("名前を付けて保存");
  request.filter = CsvDialogFilter();
  request.filterIndex = 1;
  // Folder and pattern are joined directly, so csvDir_ is expected to end with its separator.
  request.initialPath = csvDir_ + QStringLiteral("*.csv");
  const ui::FileDialogResult r = ui::prompter().saveFile(request);
  // A cancelled dialog leaves both the name and csvDir_ as they were.
  if (r.cancelled || r.paths.isEmpty()) return;
  const QString path = r.paths.first();
  csvDir_ = SplitPath(path, 0);
  cmbFile->setEditText(path);
}

void frmCSV::okClicked() {
  // A hard copy needs no name check and leaves the history alone.
  if (Opt[0]->isChecked()) {
    result_.choice = OutputHardCopy;
    accept();
    return;
  }
  completeName();  // a click on OK leaves the name box first
  QStringList h = history();
  const CsvConfirm c = ConfirmCsvTarget(h, cmbFile->currentText(), csvDir_);
  // ConfirmCsvTarget may edit its copy of the list; the box is refilled only if it did.
  if (h != history()) setHistory(h);
  // On refusal the dialog stays open and the choice stays OutputNothing.
  if (!c.accepted) {
    if (c.focusName) cmbFile->setFocus();
    return;
  }
  result_.choice = OutputCsv;
  result_.heading = Check1->isChecked();
  result_.target = c.target;
  accept();
}

void frmCSV::done(int r) {
  // The flag keeps the history from being saved twice if done runs again.
  if (!historyWritten_) {
    historyWritten_ = true;
    CsvHistory().write(SettingsStore::analyzer(), history());
  }
  QDialog::done(r);
}
