#pragma once
// The converter's place in the desktop's tray: the icon with its tip and messages, and the
// menu mnuTray. A desktop whose tray comes up after the converter (it starts at log-in)
// is asked again a few times before the caller falls back to a minimized window.

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>

class QAction;
class QMenu;
class QTimer;

namespace conv {

class ConvTray : public QObject {
  Q_OBJECT
 public:
  // `available` says whether the desktop has a tray now (the real question unless a test
  // answers it).
  explicit ConvTray(QObject* parent = nullptr, std::function<bool()> available = {});
  ~ConvTray() override;

  // Puts the icon into the tray. False when there is no tray; then, unless `retry` is
  // false, it is tried again every retryIntervalMs() up to retryCount() times, and
  // appeared() is emitted when it gets there.
  bool add(bool retry = true);
  // Whether the icon is in the tray.
  bool isShown() const { return shown_; }
  bool isRetrying() const;
  // One more try now (the retry timer's step; tests call it).
  void retryNow();
  void remove();

  void setTip(const QString& tip);
  QString tip() const;
  void showMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon);

  QMenu* menu() const { return mnuTray; }
  QAction* settingsAction() const { return actSettings; }
  QAction* aboutAction() const { return actAbout; }
  QAction* exitAction() const { return actExit; }

  static constexpr int retryCount() { return 6; }
  static constexpr int retryIntervalMs() { return 5000; }

 signals:
  void leftClicked();
  void appeared();
  // The last message shown (for tests and for anyone who keeps a record).
  void messageShown(const QString& title, const QString& text);

 private:
  QSystemTrayIcon* icon_;
  QMenu* mnuTray;
  QAction* actSettings;
  QAction* actAbout;
  QAction* actExit;
  QTimer* retry_;
  std::function<bool()> available_;
  int triesLeft_ = 0;
  bool shown_ = false;
};

}  // namespace conv
