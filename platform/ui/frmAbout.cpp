#include "platform/ui/frmAbout.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace ui {

frmAbout::frmAbout(const AboutContent& c, QWidget* owner) : QDialog(owner, c.flags) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  const bool withIcon = !c.icon.isNull();
  if (withIcon) setWindowIcon(c.icon);

  // The title twice: a white copy a little below and to the right, the coloured one over it.
  auto* titleBox = new QWidget(this);
  QFont big = font();
  big.setPointSize(big.pointSize() + c.titleGrowth);
  big.setBold(true);
  auto* shadow = new QLabel(c.title, titleBox);
  shadow->setFont(big);
  shadow->setStyleSheet(QStringLiteral("color: white;"));
  auto* title = new QLabel(c.title, titleBox);
  title->setObjectName(QStringLiteral("lblTitle"));
  title->setFont(big);
  title->setStyleSheet(QStringLiteral("color: #1f3f8f;"));
  title->adjustSize();
  shadow->adjustSize();
  title->move(0, 0);
  shadow->move(c.shadowOffset, c.shadowOffset);
  titleBox->setFixedSize(title->size() + QSize(2, 2));
  title->raise();

  lblVersion = new QLabel(QStringLiteral("Ver. %1.%2.%3")
                              .arg(TAVRIN_VERSION_MAJOR)
                              .arg(TAVRIN_VERSION_MINOR)
                              .arg(TAVRIN_VERSION_PATCH),
                          this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  lblDescription = new QLabel(c.description, this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));

  lbURL = new QLabel(c.url, this);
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
  lay->setSizeConstraint(QLayout::SetFixedSize);
  if (!withIcon) {
    lay->addWidget(titleBox, 0, 0);
    lay->addWidget(lblVersion, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    lay->addWidget(lblDescription, 1, 0, 1, 2);
    lay->addWidget(lbURL, 2, 0, 1, 2);
  } else {
    // The icon in a column of its own, the texts beside it.
    setModal(true);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(c.icon.pixmap(48, 48));
    ok->setMinimumWidth(90);
    lay->setHorizontalSpacing(16);
    lay->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignTop);
    lay->addWidget(titleBox, 0, 1);
    lay->addWidget(lblVersion, 1, 1, Qt::AlignRight);
    lay->addWidget(lblDescription, 2, 1);
    lay->addWidget(lbURL, 3, 1);
  }
  const int lastRow = lay->rowCount();
  if (!c.osLine.isEmpty()) {
    lblOS = new QLabel(c.osLine, this);
    lblOS->setObjectName(QStringLiteral("lblOS"));
    lay->addWidget(lblOS, lastRow, 0, 1, 2);
  }
  lay->addWidget(ok, lastRow, 1, Qt::AlignRight);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lbURL && event->type() == QEvent::MouseButtonRelease) {
    QDesktopServices::openUrl(QUrl(lbURL->text()));  // a failure to open is not reported
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace ui
