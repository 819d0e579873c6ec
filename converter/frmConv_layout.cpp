/*
 * Builds every control of the settings window and lays them out from top to bottom: the conversion
 * row, three folder frames, the timing frame, the start-at-login box, a message label and the
 * button row. Each control gets an object name and is kept in a frfrmConv member, so the rest of
 * the class can find it. The four line edits report their events to the window's own eventFilter.
 * The option buttons' widths are matched before the height is measured, and the window is then
 * fixed at 580 pixels wide and the height its layout asks for.
 */
#include "converter/frmConv.h"

#include "converter/conv_types.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The settings window's controls and their places.

namespace conv {
namespace {

// A label that shows a folder found from the server: blue, cut to the room it has, the
// whole path in its tip.
QLabel* folderLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setStyleSheet(QStringLiteral("color: blue;"));
  // Ignored horizontally, so a long path cannot widen the fixed-width window or push its
  // neighbours; the label takes only the width its grid cell gives it.
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return l;
}

}  // namespace

void frmConv::buildLayout() {
  cmbTyp3 = new QComboBox(this);
  cmbTyp3->setObjectName(QStringLiteral("cmbTyp3"));
  cmbTyp4 = new QComboBox(this);
  cmbTyp4->setObjectName(QStringLiteral("cmbTyp4"));
  cmbVer = new QComboBox(this);
  cmbVer->setObjectName(QStringLiteral("cmbVer"));
  cmbVer->addItems({QStringLiteral("IIS3ﾀｲﾌﾟ"), QStringLiteral("IIS4以降")});
  // No version is shown until other code of the window chooses one.
  cmbVer->setCurrentIndex(-1);
  cmbVer->setToolTip(QStringLiteral("convlogのﾊﾞｰｼﾞｮﾝﾀｲﾌﾟ"));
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
  // Only column 2 takes the spare width, so lbConv stretches while cmbVer keeps its natural width.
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
  // This label shows the next run's text, not a folder, so it drops the blue style that
  // folderLabel gave it.
  lbNextRun->setStyleSheet(QString());
  lbNextRun->setText(QStringLiteral("次回処理日："));
  const auto box = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    // Every edit made here reports its events to frmConv::eventFilter.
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
  // Each button's parent is its own frame, and Qt makes radio buttons with the same parent exclude
  // each other. So the two options of one frame exclude each other, but they do not clear the
  // options of another frame.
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
    // The grid is installed on the frame, so adding the label, edit and button reparents them into
    // it, even though they were created with the window as parent.
    auto* l = new QGridLayout(g);
    l->addWidget(opts[0], 0, 0);
    l->addWidget(label, 0, 1, 1, 2);
    l->addWidget(opts[1], 1, 0);
    l->addWidget(edit, 1, 1);
    l->addWidget(ref, 1, 2);
    l->setColumnStretch(1, 1);
    return g;
  };
  // For example, this call fills optLog[0] ("optLog0", the server's folder) and optLog[1]
  // ("optLog1", one's own place).
  auto* gLog = folderFrame(QStringLiteral("<ﾛｸﾞﾌｧｲﾙの場所>"), optLog, QStringLiteral("IISの設定環境"), lbLogDir, txtLog,
                           cmdRefLog, QStringLiteral("optLog"));
  auto* gConv = folderFrame(QStringLiteral("<ｺﾝﾊﾞｰﾄﾛｸﾞﾌｧｲﾙの出力場所>"), optConv,
                            QStringLiteral("上記ﾛｸﾞﾌｧｲﾙ場所の下層ﾃﾞｨﾚｸﾄﾘ"), lbConvDir, txtConv, cmdRefConv,
                            QStringLiteral("optConv"));
  auto* gExe = folderFrame(QStringLiteral("<convlogの場所>"), optExe, QStringLiteral("IISのｲﾝｽﾄｰﾙﾃﾞｨﾚｸﾄﾘ内"),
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
  // In row 1, optTime[1] spans columns 0–1 because its text is long, so the time entry sits below
  // lbNextRun in columns 2–3.
  lt->addWidget(lbNextRun, 0, 2, 1, 2);
  lt->addWidget(optTime[1], 1, 0, 1, 2);
  auto* goRow = new QHBoxLayout;
  goRow->addWidget(new QLabel(QStringLiteral("処理時刻："), gTime));
  goRow->addWidget(txtGo);
  goRow->addStretch();
  lt->addLayout(goRow, 1, 2, 1, 2);
  lt->setColumnStretch(3, 1);

  chkStart = new QCheckBox(QStringLiteral("ﾛｸﾞｲﾝ時に自動起動させる"), this);
  chkStart->setObjectName(QStringLiteral("chkStart"));
  lbMsg = new QLabel(this);
  lbMsg->setObjectName(QStringLiteral("lbMsg"));
  lbMsg->setWordWrap(true);
  // Ignored horizontally, so a long message wraps inside the window instead of widening it.
  lbMsg->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Three text lines plus 4 pixels: with a 16-pixel font, that is 52 pixels, kept even when the
  // message is empty.
  lbMsg->setMinimumHeight(fontMetrics().height() * 3 + 4);
  lbMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  cmdConfirm = new QPushButton(QStringLiteral("確定"), this);
  cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
  cmdConfirm->setToolTip(QStringLiteral("ﾀｽｸﾄﾚｲに常駐"));
  cmdEnd = new QPushButton(QStringLiteral("終了"), this);
  cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
  cmdAbout = new QPushButton(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), this);
  cmdAbout->setObjectName(QStringLiteral("cmdAbout"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {cmdConfirm, cmdEnd, cmdAbout}) {
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }

  // The option buttons of all four frames end on one line, so the boxes line up.
  int optWidth = optTime[0]->sizeHint().width();
  // The widest hint among optTime[0] and the first option of each folder frame wins. With hints of
  // 90, 120, 150 and 110, optWidth is 150.
  for (QRadioButton* r : {optLog[0], optConv[0], optExe[0]}) optWidth = qMax(optWidth, r->sizeHint().width());
  // optTime[1] is left out because it spans two grid columns.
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
  // Fixed after the widths are set, so the hint's height already accounts for them; the user
  // cannot resize the window.
  setFixedSize(QSize(580, sizeHint().height()));
}

}  // namespace conv
