#include "analyzer/shell/frmAbout.h"

#include "common/maker_info.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

frmAbout::frmAbout(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));

  // The title with a white copy set a little below and to the right of it, as a shadow.
  auto* titleBox = new QWidget(this);
  QFont big = font();
  big.setPointSize(big.pointSize() + 10);
  big.setBold(true);
  auto* shadow = new QLabel(QStringLiteral("Tavrin"), titleBox);
  shadow->setFont(big);
  shadow->setStyleSheet(QStringLiteral("color: white;"));
  auto* title = new QLabel(QStringLiteral("Tavrin"), titleBox);
  title->setFont(big);
  title->setStyleSheet(QStringLiteral("color: #1f3f8f;"));
  title->adjustSize();
  shadow->adjustSize();
  title->move(0, 0);
  shadow->move(1, 1);  // 12 twips is close to one pixel
  titleBox->setFixedSize(title->size() + QSize(2, 2));
  title->raise();

  lblVersion = new QLabel(QStringLiteral("Ver. %1.%2.%3")
                              .arg(TAVRIN_VERSION_MAJOR)
                              .arg(TAVRIN_VERSION_MINOR)
                              .arg(TAVRIN_VERSION_PATCH),
                          this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  lblDescription = new QLabel(QStringLiteral("for Linux\n"
                                             "Internet Information Server(Service)用\n"
                                             "ｱｸｾｽﾛｸﾞ解析ﾂｰﾙ\n\n"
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

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);  // Escape closes it as well

  auto* lay = new QGridLayout(this);
  lay->addWidget(titleBox, 0, 0);
  lay->addWidget(lblVersion, 0, 1, Qt::AlignRight | Qt::AlignBottom);
  lay->addWidget(lblDescription, 1, 0, 1, 2);
  lay->addWidget(lbURL, 2, 0, 1, 2);
  lay->addWidget(ok, 3, 1, Qt::AlignRight);
  lay->setSizeConstraint(QLayout::SetFixedSize);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbURL && event->type() == QEvent::MouseButtonRelease) {
    QDesktopServices::openUrl(QUrl(lbURL->text()));  // a failure to open is not reported
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
