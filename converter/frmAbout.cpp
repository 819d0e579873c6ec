#include "converter/frmAbout.h"

#include "common/maker_info.h"
#include "converter/os_info.h"
#include "converter/qt_conv_icon.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace conv {

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  setWindowIcon(convIcon());
  setModal(true);

  // The title twice: a white copy a little below and to the right, the coloured one over it.
  auto* titleBox = new QWidget(this);
  QFont big = font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  const QString name = QStringLiteral("Tavrin Convert");
  auto* shadow = new QLabel(name, titleBox);
  shadow->setFont(big);
  shadow->setStyleSheet(QStringLiteral("color: white;"));
  auto* title = new QLabel(name, titleBox);
  title->setObjectName(QStringLiteral("lblTitle"));
  title->setFont(big);
  title->setStyleSheet(QStringLiteral("color: #1f3f8f;"));
  title->adjustSize();
  shadow->adjustSize();
  title->move(0, 0);
  shadow->move(2, 2);
  titleBox->setFixedSize(title->size() + QSize(2, 2));
  title->raise();

  auto* iconLabel = new QLabel(this);
  iconLabel->setPixmap(convIcon().pixmap(48, 48));

  lblVersion = new QLabel(QStringLiteral("Ver. %1.%2.%3")
                              .arg(TAVRIN_VERSION_MAJOR)
                              .arg(TAVRIN_VERSION_MINOR)
                              .arg(TAVRIN_VERSION_PATCH),
                          this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  lblDescription = new QLabel(QStringLiteral("for Linux\n"
                                             "Internet Information Server(Service)用\n"
                                             "ｱｸｾｽﾛｸﾞ自動ｺﾝﾊﾞｰﾄﾂｰﾙ\n\n"
                                             "作  者： ") +
                                  QString::fromUtf8(kMakerName) + u'\n' + QString::fromUtf8(kMakerContact),
                              this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));

  lbURL = new QLabel(QString::fromUtf8(kMakerUrl), this);
  lbURL->setObjectName(QStringLiteral("lbURL"));
  QFont u = lbURL->font();
  u.setUnderline(true);
  lbURL->setFont(u);
  lbURL->setStyleSheet(QStringLiteral("color: blue;"));
  lbURL->setCursor(Qt::PointingHandCursor);
  lbURL->installEventFilter(this);

  lblOS = new QLabel(osLineText(), this);
  lblOS->setObjectName(QStringLiteral("lblOS"));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  ok->setMinimumWidth(90);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* lay = new QGridLayout(this);
  lay->setHorizontalSpacing(16);
  lay->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignTop);
  lay->addWidget(titleBox, 0, 1);
  lay->addWidget(lblVersion, 1, 1, Qt::AlignRight);
  lay->addWidget(lblDescription, 2, 1);
  lay->addWidget(lbURL, 3, 1);
  lay->addWidget(lblOS, 4, 0, 1, 2);
  lay->addWidget(ok, 4, 1, Qt::AlignRight);
  lay->setSizeConstraint(QLayout::SetFixedSize);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbURL && event->type() == QEvent::MouseButtonRelease) {
    QDesktopServices::openUrl(QUrl(lbURL->text()));  // a failure to open is not reported
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace conv
