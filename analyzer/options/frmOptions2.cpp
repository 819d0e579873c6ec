#include "analyzer/options/frmOptions2.h"

#include "analyzer/options/options_saved.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const kFilterCaptions[kFilterModes] = {
    "無し（全て読込) ←推奨",
    "画像ﾌｧｲﾙ(gif, jpg, jpeg, png, bmp)",
    "拡張子指定、ｶﾝﾏ(,)で複数可。",
    "「ﾎｰﾑﾍﾟｰｼﾞ集計対象」以外の全て",
};
constexpr int kExtensionMode = 2;

}  // namespace

frmOptions2::frmOptions2(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
  setObjectName(QStringLiteral("frmOptions2"));
  setWindowTitle(QStringLiteral("ﾛｸﾞ集計ｵﾌﾟｼｮﾝ"));

  auto* docs = new QGroupBox(QStringLiteral("ﾒｲﾝﾎｰﾑﾍﾟｰｼﾞ（ﾃﾞﾌｫﾙﾄﾄﾞｷｭﾒﾝﾄ）"), this);
  auto* docsLayout = new QHBoxLayout(docs);
  for (int i = 0; i < 2; ++i) {
    txtDefault[i] = new QLineEdit(docs);
    txtDefault[i]->setObjectName(QStringLiteral("txtDefault") + QString::number(i));
    docsLayout->addWidget(txtDefault[i]);
  }

  auto* pages = new QGroupBox(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ集計対象"), this);
  auto* pagesLayout = new QGridLayout(pages);
  for (int g = 0; g < kHomePageGroups; ++g) {
    chkHP[g] = new QCheckBox(HomePageGroupText(g), pages);
    pagesLayout->addWidget(chkHP[g], g / 3, g % 3);
  }
  pagesLayout->addWidget(new QLabel(QStringLiteral("上記以外の拡張子を指定、ｶﾝﾏ(,)で複数可。"), pages), 2, 0, 1, 3);
  auto* otherLabel = new QLabel(QStringLiteral("他"), pages);
  txtOther = new QLineEdit(pages);
  otherLabel->setBuddy(txtOther);
  auto* otherRow = new QHBoxLayout;
  otherRow->addWidget(otherLabel);
  otherRow->addWidget(txtOther, 1);
  pagesLayout->addLayout(otherRow, 3, 0, 1, 3);

  auto* data = new QGroupBox(QStringLiteral("ﾃﾞｰﾀ集計対象"), this);
  auto* dataLayout = new QVBoxLayout(data);
  dataGroup_ = new QButtonGroup(this);
  optData[0] = new QRadioButton(QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ集計対象以外"), data);
  optData[1] = new QRadioButton(QStringLiteral("すべてを対象"), data);
  for (int i = 0; i < 2; ++i) {
    dataGroup_->addButton(optData[i], i);
    dataLayout->addWidget(optData[i]);
  }
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdOK->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdOK->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addStretch(1);
  auto* dataRow = new QHBoxLayout;
  dataRow->addWidget(data, 1);
  dataRow->addLayout(buttons);

  auto* filter = new QGroupBox(QStringLiteral("ログ読込対象外を指定"), this);
  auto* filterLayout = new QVBoxLayout(filter);
  notExtGroup_ = new QButtonGroup(this);
  txtNotExt = new QLineEdit(filter);
  for (int m = 0; m < kFilterModes; ++m) {
    optNotExt[m] = new QRadioButton(QString::fromUtf8(kFilterCaptions[m]), filter);
    notExtGroup_->addButton(optNotExt[m], m);
    filterLayout->addWidget(optNotExt[m]);
    if (m == kExtensionMode) {
      auto* indent = new QHBoxLayout;
      indent->setContentsMargins(24, 0, 0, 0);
      indent->addWidget(txtNotExt);
      filterLayout->addLayout(indent);
    }
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(docs);
  layout->addWidget(pages);
  layout->addLayout(dataRow);
  layout->addWidget(filter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  const TallyOptionsForm f = OpenTallyOptions(session_);
  for (int i = 0; i < 2; ++i) txtDefault[i]->setText(f.defaultDocs[i]);
  for (int g = 0; g < kHomePageGroups; ++g) chkHP[g]->setChecked(f.groups[g]);
  txtOther->setText(f.other);
  optData[f.dataTally]->setChecked(true);
  txtNotExt->setText(f.excluded);
  optNotExt[f.filterMode]->setChecked(true);
  filterChosen();

  connect(notExtGroup_, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) filterChosen();
  });
  connect(cmdOK, &QPushButton::clicked, this, &frmOptions2::okClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmOptions2::filterChosen() { txtNotExt->setEnabled(optNotExt[kExtensionMode]->isChecked()); }

TallyOptionsForm frmOptions2::form() const {
  TallyOptionsForm f;
  for (int i = 0; i < 2; ++i) f.defaultDocs[i] = txtDefault[i]->text();
  for (int g = 0; g < kHomePageGroups; ++g) f.groups[g] = chkHP[g]->isChecked();
  f.other = txtOther->text();
  f.dataTally = optData[1]->isChecked() ? 1 : 0;
  f.filterMode = std::max(0, notExtGroup_->checkedId());
  f.excluded = txtNotExt->text();
  return f;
}

void frmOptions2::okClicked() {
  const TallyOptionsForm f = form();
  if (!HomePageChosen(f)) {
    ShowMsg(QStringLiteral("注意"), QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ集計対象を必ずﾁｪｯｸして下さい．"), ui::MsgStopOk);
    return;
  }
  SettingsStore& store = SettingsStore::analyzer();
  const bool written = SaveTallyOptions(f, store, session_);
  ShowOptionsSaved(written, store.filePath());
  accept();
}
