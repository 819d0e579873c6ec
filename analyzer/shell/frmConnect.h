#pragma once
// The window that connects the analyzer to a ClickHouse server: the server's URL (the
// last five offered), database, user and password, whether the keyring keeps the
// password, and a test of the connection. The connection is tried on a worker, so the
// window stays responsive; a second click on "接続ﾃｽﾄ" or closing the window breaks it off.

#include "analyzer/store/server_logins.h"
#include "analyzer/ui/busy_controls.h"
#include "analyzer/ui/worker_fetch.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A login the server took, and what it found there.
struct ServerConnection {
  db::ServerLogin login;
  ServerFound found;
};

class frmConnect : public QDialog {
 public:
  explicit frmConnect(QWidget* parent = nullptr);
  ~frmConnect() override;

  // Shows the window modally; the login once "接続" succeeded, nullopt when cancelled.
  static std::optional<ServerConnection> ask(QWidget* parent);
  // After accept(): the login and what was found.
  const ServerConnection& connection() const { return connection_; }
  // A connection try or a keyring read is running.
  bool busy() const { return check_.busy() || secrets_.busy(); }

  QComboBox* cboServer = nullptr;
  QLineEdit* txtDatabase = nullptr;
  QLineEdit* txtUser = nullptr;
  QLineEdit* txtPassword = nullptr;
  QCheckBox* chkSave = nullptr;  // "ﾊﾟｽﾜｰﾄﾞを保存する"
  QLabel* lblFound = nullptr;    // what the last try found, or why it failed
  QPushButton* cmdTest = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancel = nullptr;

 protected:
  void reject() override;

 private:
  void fillFrom(int recentIndex);
  void askKeyring(std::optional<RecentServer> readFor);
  void keyringAnswered(bool available, const std::optional<RecentServer>& readFor, const std::optional<QString>& password);
  db::ServerLogin login() const;
  bool urlAccepted();
  void test();
  void connectToServer();
  void start(bool connecting);

  void forgetFilledPassword();

  QList<RecentServer> recent_;
  bool keyring_ = false;  // the keyring answered
  std::optional<RecentServer> filledFor_;  // the login whose kept password fills the box
  ui::WorkerFetch check_;
  ui::WorkerFetch secrets_;
  ui::BusyControls busyControls_;
  ServerConnection connection_;
};
