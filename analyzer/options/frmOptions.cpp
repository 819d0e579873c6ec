#include "analyzer/options/frmOptions.h"

#include "analyzer/browse/list_grid.h"
#include "analyzer/options/options_saved.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmOptions::frmOptions(Preferences& prefs, std::array<int, kLogColumnCount>& fieldFlags, QWidget* parent)
    : QDialog(parent), prefs_(prefs), fieldFlags_(fieldFlags) {
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(QStringLiteral("ﾛｸﾞ表示ｵﾌﾟｼｮﾝ"));

  chkOpenFlg = new QCheckBox(QStringLiteral("起動時、Logﾌｧｲﾙ選択画面を表示する。"), this);

  auto* fields = new QGroupBox(QStringLiteral("選択内容"), this);
  lstField = new QListWidget(fields);
  for (const QString& name : LogColumnNames()) {
    auto* item = new QListWidgetItem(name, lstField);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  lstField->setMinimumHeight(lstField->sizeHintForRow(0) * kLogColumnCount + 2 * lstField->frameWidth() + 2);
  lstField->setMinimumWidth(lstField->sizeHintForColumn(0) + 36);
  auto* fieldsLayout = new QVBoxLayout(fields);
  fieldsLayout->addWidget(new QLabel(QStringLiteral("表示項目を選択"), fields));
  fieldsLayout->addWidget(lstField);

  auto* privates = new QGroupBox(QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ"), this);
  chkStandard = new QCheckBox(QStringLiteral("標準ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ"), privates);
  auto* privatesLayout = new QVBoxLayout(privates);
  privatesLayout->addWidget(chkStandard);
  privatesLayout->addWidget(new QLabel(QStringLiteral("他ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽを入力"), privates));
  for (int row = 0; row < kPrivatePatternRows; ++row) {
    txtIP[row] = new QLineEdit(privates);
    txtIP[row]->setObjectName(QStringLiteral("txtIP") + QString::number(row));
    txtIP[row]->setMinimumWidth(180);
    privatesLayout->addWidget(txtIP[row]);
  }
  privatesLayout->addStretch(1);

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdOK->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdOK->setDefault(true);

  auto* middle = new QHBoxLayout;
  middle->addWidget(fields);
  middle->addWidget(privates);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chkOpenFlg);
  layout->addLayout(middle);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  const DisplayOptionsForm f = OpenDisplayOptions(prefs_);
  for (int i = 0; i < kLogColumnCount; ++i) lstField->item(i)->setCheckState(f.columns[i] ? Qt::Checked : Qt::Unchecked);
  for (int row = 0; row < kPrivatePatternRows; ++row) txtIP[row]->setText(f.patterns[row]);
  chkStandard->setChecked(f.standardPrivate);
  chkOpenFlg->setChecked(f.openAtStart);

  // Connected after filling: the opening already applied the box's reaction.
  connect(chkStandard, &QCheckBox::toggled, this,
          [this](bool on) { txtIP[0]->setText(StandardPrivateRow0(on, txtIP[0]->text())); });
  connect(cmdOK, &QPushButton::clicked, this, &frmOptions::okClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

DisplayOptionsForm frmOptions::form() const {
  DisplayOptionsForm f;
  for (int i = 0; i < kLogColumnCount; ++i) f.columns[i] = lstField->item(i)->checkState() == Qt::Checked;
  for (int row = 0; row < kPrivatePatternRows; ++row) f.patterns[row] = txtIP[row]->text();
  f.standardPrivate = chkStandard->isChecked();
  f.openAtStart = chkOpenFlg->isChecked();
  return f;
}

void frmOptions::okClicked() {
  SettingsStore& store = SettingsStore::analyzer();
  const bool written = SaveDisplayOptions(form(), store, prefs_, fieldFlags_);
  ShowOptionsSaved(written, store.filePath());
  accept();
}
