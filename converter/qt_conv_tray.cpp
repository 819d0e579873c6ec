#include "converter/qt_conv_tray.h"

#include "converter/qt_conv_icon.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace conv {

ConvTray::ConvTray(QObject* parent, std::function<bool()> available)
    : QObject(parent), available_(available ? std::move(available) : [] { return QSystemTrayIcon::isSystemTrayAvailable(); }) {
  icon_ = new QSystemTrayIcon(convIcon(), this);
  icon_->setToolTip(QStringLiteral("Tavrin Convert"));
  mnuTray = new QMenu;
  mnuTray->setObjectName(QStringLiteral("mnuTray"));
  actSettings = mnuTray->addAction(QStringLiteral("環境設定(&O)"));
  mnuTray->addSeparator();
  actAbout = mnuTray->addAction(QStringLiteral("Tavrin Convert について"));
  mnuTray->addSeparator();
  actExit = mnuTray->addAction(QStringLiteral("Tavrin Convert の終了"));
  icon_->setContextMenu(mnuTray);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger) emit leftClicked();
  });
  retry_ = new QTimer(this);
  retry_->setInterval(retryIntervalMs());
  connect(retry_, &QTimer::timeout, this, &ConvTray::retryNow);
}

ConvTray::~ConvTray() {
  icon_->hide();
  delete mnuTray;
}

bool ConvTray::add(bool retry) {
  if (available_()) {
    icon_->show();
    shown_ = true;
    retry_->stop();
    return true;
  }
  if (retry && !retry_->isActive()) {
    triesLeft_ = retryCount();
    retry_->start();
  }
  return false;
}

bool ConvTray::isRetrying() const { return retry_->isActive(); }

void ConvTray::retryNow() {
  if (shown_) return;
  if (add(false)) {
    emit appeared();
    return;
  }
  if (--triesLeft_ <= 0) retry_->stop();
}

void ConvTray::remove() {
  retry_->stop();
  icon_->hide();
  shown_ = false;
}

void ConvTray::setTip(const QString& tip) { icon_->setToolTip(tip); }
QString ConvTray::tip() const { return icon_->toolTip(); }

void ConvTray::showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon) {
  if (shown_) icon_->showMessage(title, text, icon, 15000);
  emit messageShown(title, text);
}

}  // namespace conv
