// The connect window against the real local cluster of the test run (TAVRIN_TEST_SERVER):
// what its test finds, and what "接続" keeps (the password only in the keyring, here one
// in memory).

#include "analyzer/shell/frmConnect.h"
#include "common/settings_store.h"
#include "tests/analyzer/cli/cli_text_run.h"
#include "tests/support/memory_secret_store.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString serverUrl() { return qEnvironmentVariable("TAVRIN_TEST_SERVER"); }

// A door to the test server for a login with a password, which the test cluster's one
// user does not have: requests of "default" with `password` go on without it, others are
// refused as the server refuses a wrong password. One request for each connection.
class PasswordDoor {
 public:
  explicit PasswordDoor(const QByteArray& password)
      : expected_("Basic " + ("default:" + password).toBase64()), upstream_(QUrl(serverUrl()).port()) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), size);
    ::listen(listen_, 16);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    accepting_ = std::thread([this] {
      for (pollfd p{listen_, POLLIN, 0}; !stop_; p.revents = 0)
        if (::poll(&p, 1, 50) > 0) {
          const int client = ::accept(listen_, nullptr, nullptr);
          if (client >= 0) served_.emplace_back([this, client] { serve(client); });
        }
    });
  }
  ~PasswordDoor() {
    stop_ = true;
    accepting_.join();
    for (std::thread& t : served_) t.join();
    ::close(listen_);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  int refused() const { return refused_; }

 private:
  static sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    return a;
  }
  static void sendAll(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
      if (n <= 0) return;
      at += n;
    }
  }
  void serve(int client) {
    // The request's head and body, Content-Length long.
    QByteArray request;
    char buffer[65536];
    qsizetype headEnd = -1, length = 0;
    while (headEnd < 0 || request.size() < headEnd + 4 + length) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, n);
      if (headEnd < 0 && (headEnd = request.indexOf("\r\n\r\n")) >= 0)
        for (const QByteArray& line : request.left(headEnd).split('\n'))
          if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    }
    QList<QByteArray> head = request.left(std::max<qsizetype>(headEnd, 0)).split('\n');
    bool allowed = false;
    for (QByteArray& line : head) {
      if (line.toLower().startsWith("authorization:")) {
        allowed = line.mid(14).trimmed() == expected_;
        line = "Authorization: Basic " + QByteArray("default:").toBase64() + '\r';
      } else if (line.toLower().startsWith("connection:")) {
        line = "Connection: close\r";
      }
    }
    if (!allowed) {
      ++refused_;
      const QByteArray body = "Code: 193. DB::Exception: default: Authentication failed: password is incorrect";
      sendAll(client, "HTTP/1.1 401 Unauthorized\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
    } else {
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in a = loopback(upstream_);
      if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        sendAll(server, head.join('\n') + request.mid(headEnd));
        for (ssize_t n; (n = ::recv(server, buffer, sizeof buffer, 0)) > 0;) sendAll(client, QByteArray(buffer, n));
      }
      ::close(server);
    }
    ::close(client);
  }

  const QByteArray expected_;
  const int upstream_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> refused_{0};
  std::thread accepting_;
  std::vector<std::thread> served_;
};

class ConnectWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (serverUrl().isEmpty()) GTEST_SKIP() << "no test cluster (TAVRIN_TEST_SERVER)";
    static std::atomic<int> n{0};
    database = QStringLiteral("w%1_%2").arg(::getpid()).arg(n++);
  }
  CliText cli(QStringList args) const {
    args << QStringLiteral("--server") << serverUrl() << QStringLiteral("--database") << database;
    return runCliText(args, 300000);
  }
  // Fills the window and runs its test to the end; what the label says.
  static QString tried(frmConnect& w, const QString& url, const QString& database, const QString& user = {},
                       const QString& password = {}) {
    w.cboServer->setEditText(url);
    w.txtDatabase->setText(database);
    w.txtUser->setText(user);
    w.txtPassword->setText(password);
    w.cmdTest->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 60000));
    return w.lblFound->text();
  }

  TestEnv env;
  std::shared_ptr<MemorySecretStore> keyring = std::make_shared<MemorySecretStore>();
  SecretStoreScope scope{keyring};
  QTemporaryDir dir;
  QString database;
};

}  // namespace

TEST_F(ConnectWindow, TheTestTellsWhatTheServerHolds) {
  frmConnect w;
  w.show();
  // A database without WWW: the command that makes it is named.
  QString said = tried(w, serverUrl(), "system");
  EXPECT_TRUE(said.contains("ﾃｰﾌﾞﾙ WWW がありません")) << said.toStdString();
  EXPECT_TRUE(said.contains("tavrin-cli server-init --server " + serverUrl() + " --database system")) << said.toStdString();

  // A user the server does not know: said so, the password nowhere in it.
  said = tried(w, serverUrl(), "system", "nobody", "s3cret");
  EXPECT_TRUE(said.contains("ﾕｰｻﾞ名かﾊﾟｽﾜｰﾄﾞが違います")) << said.toStdString();
  EXPECT_FALSE(said.contains("s3cret"));

  // An empty table: the version, no rows, no period (not the server's zero date).
  const CliText init = cli({"server-init", "--cluster", "tavrin"});
  ASSERT_EQ(init.exit, 0) << init.err.toStdString();
  said = tried(w, serverUrl() + "/", database);
  EXPECT_TRUE(said.startsWith("ClickHouse ﾊﾞｰｼﾞｮﾝ ")) << said.toStdString();
  EXPECT_TRUE(said.contains("ﾃｰﾌﾞﾙ WWW の行数: 0\n接続日時: ﾃﾞｰﾀなし")) << said.toStdString();
  EXPECT_FALSE(said.contains("1970"));

  // Rows: their number and the first and last 接続日時.
  const QString log = dir.path() + "/in261201.log";
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  for (const char* when : {"12/9/26, 23:59:05", "12/1/26, 0:00:05", "12/3/26, 12:00:00"})
    f.write(QByteArray("192.168.1.5, -, ") + when + ", W3SVC1, WEB1, 10.0.0.1, 10, 20, 30, 200, 0, GET, /a.htm, -,\r\n");
  f.close();
  const CliText import = cli({"import", log});
  ASSERT_EQ(import.exit, 0) << import.err.toStdString();
  said = tried(w, serverUrl(), database);
  EXPECT_TRUE(said.contains("ﾃｰﾌﾞﾙ WWW の行数: 3\n最初の接続日時: 2026/12/01 0:00:05\n最後の接続日時: 2026/12/09 23:59:05"))
      << said.toStdString();
}

// "接続" hands the login back with what was found, keeps the server at the top of the
// list and its password in the keyring only; unticked, the kept password goes.
TEST_F(ConnectWindow, ConnectKeepsThePasswordInTheKeyringOnly) {
  const CliText init = cli({"server-init", "--cluster", "tavrin"});
  ASSERT_EQ(init.exit, 0) << init.err.toStdString();
  const QString password = QStringLiteral("kept only in the keyring");
  const PasswordDoor door(password.toUtf8());
  const QString key = sys::serverLoginKey(door.url(), "default", database);
  {
    frmConnect w;
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }));
    w.cboServer->setEditText(door.url());
    w.txtDatabase->setText(database);
    w.txtUser->setText("default");
    w.txtPassword->setText(password);
    w.chkSave->setChecked(true);
    w.cmdOk->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 60000)) << w.lblFound->text().toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.connection().login.url, door.url());
    EXPECT_EQ(w.connection().login.database, database);
    EXPECT_EQ(w.connection().login.password, password);
    EXPECT_EQ(w.connection().found.rows, 0);
    EXPECT_FALSE(w.connection().found.version.isEmpty());
  }
  EXPECT_EQ(door.refused(), 0);
  EXPECT_EQ(keyring->secrets().value(key), password);
  EXPECT_EQ(ReadRecentServers(SettingsStore::analyzer()), QList<RecentServer>({{door.url(), database, "default", true}}));
  QFile settings(SettingsStore::analyzer().filePath());
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const QByteArray written = settings.readAll();
  EXPECT_TRUE(written.contains(door.url().toUtf8()));
  EXPECT_FALSE(written.contains("kept only")) << written.toStdString();

  // Opened again, the window offers it all; unticked, "接続" forgets the password.
  frmConnect w;
  w.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(w.cboServer->currentText(), door.url());
  EXPECT_EQ(w.txtPassword->text(), password);
  EXPECT_TRUE(w.chkSave->isChecked());
  w.chkSave->setChecked(false);
  w.cmdOk->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 60000)) << w.lblFound->text().toStdString();
  EXPECT_EQ(door.refused(), 0);
  EXPECT_FALSE(keyring->secrets().contains(key));
  EXPECT_FALSE(ReadRecentServers(SettingsStore::analyzer()).value(0).rememberPassword);
}
