// The connect window without a server: what it offers from the recent list and the
// keyring, what it refuses, and tries that fail or hang without holding the window up.

#include "analyzer/shell/frmConnect.h"
#include "common/settings_store.h"
#include "tests/support/memory_secret_store.h"
#include "tests/support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kTitle = QStringLiteral("ｻｰﾊﾞｰに接続");

void keepRecent(const QList<RecentServer>& list) { ASSERT_TRUE(WriteRecentServers(SettingsStore::analyzer(), list)); }

// Waits until the window has heard from the keyring and from its last try.
bool settled(const frmConnect& w, int ms = 5000) {
  return QTest::qWaitFor([&] { return !w.busy(); }, ms);
}

// A port on the loopback that takes connections and never answers; closed with it.
class SilentPort {
 public:
  SilentPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), size) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace

// The newest server is filled in at once; choosing another fills its database and user,
// and the password from the keyring only where it was kept.
TEST(frmConnect, FillsFromTheRecentServersAndTheKeyring) {
  TestEnv env;
  auto keyring = std::make_shared<MemorySecretStore>();
  const SecretStoreScope scope(keyring);
  const RecentServer kept{"https://logs.example:8443", "weblogs", "reader", true};
  const RecentServer plain{"http://10.0.0.2:8123", "", "", false};
  keepRecent({kept, plain});
  keyring->write(sys::serverLoginKey(kept.url, kept.user, kept.database), "pa ss", nullptr);
  keyring->write(sys::serverLoginKey(plain.url, plain.user, "tavrin"), "never shown", nullptr);

  frmConnect w;
  w.show();
  ASSERT_TRUE(settled(w));
  EXPECT_EQ(w.cboServer->count(), 2);
  EXPECT_EQ(w.cboServer->currentText(), kept.url);
  EXPECT_EQ(w.txtDatabase->text(), "weblogs");
  EXPECT_EQ(w.txtUser->text(), "reader");
  EXPECT_EQ(w.txtPassword->text(), "pa ss");
  EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.chkSave->isEnabled());
  EXPECT_TRUE(w.chkSave->isChecked());
  // A kept password goes only to its own login: changing the user empties the box.
  QTest::keyClicks(w.txtUser, "2");
  EXPECT_EQ(w.txtPassword->text(), "");

  w.cboServer->setCurrentIndex(1);
  emit w.cboServer->activated(1);
  ASSERT_TRUE(settled(w));
  EXPECT_EQ(w.cboServer->currentText(), plain.url);
  EXPECT_EQ(w.txtDatabase->text(), "tavrin");  // none kept: the default
  EXPECT_EQ(w.txtUser->text(), "");
  EXPECT_EQ(w.txtPassword->text(), "");  // not kept for this one
  EXPECT_FALSE(w.chkSave->isChecked());
}

// Without a keyring the box is off and says why, and a kept choice is not offered.
TEST(frmConnect, TheRememberBoxIsOffWithoutAKeyring) {
  TestEnv env;
  const SecretStoreScope scope(std::make_shared<MemorySecretStore>(false));
  keepRecent({{"http://10.0.0.1:8123", "tavrin", "reader", true}});
  frmConnect w;
  w.show();
  ASSERT_TRUE(settled(w));
  EXPECT_FALSE(w.chkSave->isEnabled());
  EXPECT_FALSE(w.chkSave->isChecked());
  EXPECT_TRUE(w.chkSave->toolTip().contains("ｷｰﾘﾝｸﾞ")) << w.chkSave->toolTip().toStdString();
  EXPECT_EQ(w.txtPassword->text(), "");
}

// A URL that cannot be tried is refused with a message, before anything is sent, and a
// login written into it is not repeated.
TEST(frmConnect, ABadUrlIsRefusedWithAMessage) {
  TestEnv env;
  const SecretStoreScope scope(std::make_shared<MemorySecretStore>());
  frmConnect w;
  w.show();
  ASSERT_TRUE(settled(w));
  for (const char* url : {"", "localhost:8123", "ftp://127.0.0.1", "http://default:s3cret@127.0.0.1:8123"}) {
    SCOPED_TRACE(url);
    w.cboServer->setEditText(QString::fromUtf8(url));
    env.prompter().expectMessage(kTitle, ui::ButtonOk, ui::MsgWarnOk);
    w.cmdOk->click();
    EXPECT_TRUE(env.prompter().allAnswered());
    EXPECT_FALSE(env.prompter().asked().last().text.contains("s3cret"));
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.isVisible());
  }
  // The test button checks the same way.
  env.prompter().expectMessage(kTitle, ui::ButtonOk, ui::MsgWarnOk);
  w.cmdTest->click();
  EXPECT_TRUE(env.prompter().allAnswered());
  EXPECT_TRUE(w.isVisible());
}

// Where nothing listens the test says so within seconds, the password never in the text;
// "接続" says so too and stays open with nothing kept.
TEST(frmConnect, NothingListeningIsToldAtOnce) {
  TestEnv env;
  auto keyring = std::make_shared<MemorySecretStore>();
  const SecretStoreScope scope(keyring);
  frmConnect w;
  w.show();
  ASSERT_TRUE(settled(w));
  w.cboServer->setEditText("http://127.0.0.1:1");
  w.txtUser->setText("reader");
  w.txtPassword->setText("s3cret");
  w.chkSave->setChecked(true);
  QElapsedTimer clock;
  clock.start();
  w.cmdTest->click();
  EXPECT_TRUE(w.busy());
  EXPECT_FALSE(w.txtUser->isEnabled());
  ASSERT_TRUE(settled(w, 10000));
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_TRUE(w.lblFound->text().contains("接続できません")) << w.lblFound->text().toStdString();
  EXPECT_FALSE(w.lblFound->text().contains("s3cret"));
  EXPECT_TRUE(w.txtUser->isEnabled());
  EXPECT_EQ(w.cmdTest->text(), "接続ﾃｽﾄ(&T)");

  env.prompter().expectMessage(kTitle, ui::ButtonOk, ui::MsgStopOk);
  w.cmdOk->click();
  ASSERT_TRUE(settled(w, 10000));
  EXPECT_TRUE(env.prompter().allAnswered());
  EXPECT_FALSE(env.prompter().asked().last().text.contains("s3cret"));
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(ReadRecentServers(SettingsStore::analyzer()).isEmpty());
  EXPECT_TRUE(keyring->secrets().isEmpty());
}

// A server that takes the connection and never answers: a second click breaks the try off
// at once, and so does closing the window.
TEST(frmConnect, ATryThatHangsIsBrokenOffAtOnce) {
  TestEnv env;
  const SecretStoreScope scope(std::make_shared<MemorySecretStore>());
  auto silent = std::make_unique<SilentPort>();
  ASSERT_NE(silent->port(), 0);
  const QString url = QStringLiteral("http://127.0.0.1:%1").arg(silent->port());
  {
    frmConnect w;
    w.show();
    ASSERT_TRUE(settled(w));
    w.cboServer->setEditText(url);
    w.cmdTest->click();
    EXPECT_EQ(w.cmdTest->text(), "中止(&T)");
    QTest::qWait(300);
    ASSERT_TRUE(w.busy());
    QElapsedTimer clock;
    clock.start();
    w.cmdTest->click();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(w.lblFound->text(), "中断しました。");

    w.cmdOk->click();
    QTest::qWait(300);
    ASSERT_TRUE(w.busy());
    clock.restart();
    w.cmdCancel->click();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
  }
  // The connects left behind end when the port closes.
  silent.reset();
  QTest::qWait(500);
}
