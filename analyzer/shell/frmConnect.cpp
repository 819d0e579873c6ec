#include "analyzer/shell/frmConnect.h"

#include "common/settings_store.h"
#include "common/show_msg.h"
#include "platform/system/secret_store.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("ｻｰﾊﾞｰに接続");
const QString kTestText = QStringLiteral("接続ﾃｽﾄ(&T)");
const QString kDefaultDatabase = QStringLiteral("tavrin");

using Stop = sys::BackgroundTask::Stop;

QString keyOf(const RecentServer& s) { return sys::serverLoginKey(s.url, s.user, s.database); }

bool sameLogin(const db::ServerLogin& l, const RecentServer& s) {
  return l.url == s.url && l.user == s.user && l.database == s.database;
}

// What a try threw, for the user; empty when it ended well.
QString failureText(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const db::DbError& e) {
    return e.code() == db::engine_code::Interrupted ? QStringLiteral("中断しました。") : e.text();
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  }
}

// What the keyring said, handed from the worker to the window.
struct KeyringAnswer {
  bool available = false;
  std::optional<QString> password;
};

}  // namespace

frmConnect::frmConnect(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmConnect"));
  setWindowTitle(kTitle);

  cboServer = new QComboBox(this);
  cboServer->setEditable(true);
  cboServer->setInsertPolicy(QComboBox::NoInsert);
  cboServer->setMinimumContentsLength(40);
  cboServer->lineEdit()->setPlaceholderText(QStringLiteral("http://127.0.0.1:8123"));
  txtDatabase = new QLineEdit(kDefaultDatabase, this);
  txtUser = new QLineEdit(this);
  txtUser->setPlaceholderText(QStringLiteral("ｻｰﾊﾞｰの既定のﾕｰｻﾞｰ"));
  txtPassword = new QLineEdit(this);
  txtPassword->setEchoMode(QLineEdit::Password);
  chkSave = new QCheckBox(QStringLiteral("ﾊﾟｽﾜｰﾄﾞを保存する"), this);
  chkSave->setEnabled(false);
  chkSave->setToolTip(QStringLiteral("ﾊﾟｽﾜｰﾄﾞの保存先（ｷｰﾘﾝｸﾞ）を確かめています..."));
  lblFound = new QLabel(this);
  lblFound->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  lblFound->setWordWrap(true);
  lblFound->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblFound->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblFound->setMinimumHeight(lblFound->fontMetrics().lineSpacing() * 4 + 12);
  cmdTest = new QPushButton(kTestText, this);
  cmdOk = new QPushButton(QStringLiteral("接続"), this);
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdTest->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdOk->setDefault(true);

  auto* fields = new QGridLayout;
  const auto row = [&](int r, const QString& text, QWidget* field) {
    auto* label = new QLabel(text, this);
    label->setBuddy(field);
    fields->addWidget(label, r, 0);
    fields->addWidget(field, r, 1);
  };
  row(0, QStringLiteral("ｻｰﾊﾞｰの URL(&S):"), cboServer);
  row(1, QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ(&D):"), txtDatabase);
  row(2, QStringLiteral("ﾕｰｻﾞｰ(&U):"), txtUser);
  row(3, QStringLiteral("ﾊﾟｽﾜｰﾄﾞ(&P):"), txtPassword);
  fields->addWidget(chkSave, 4, 1);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdTest);
  buttons->addStretch(1);
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(lblFound);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  for (QWidget* w : std::initializer_list<QWidget*>{cboServer, txtDatabase, txtUser, txtPassword, chkSave, cmdTest, cmdOk})
    busyControls_.add(w);

  connect(cboServer, &QComboBox::activated, this, &frmConnect::fillFrom);
  connect(cmdTest, &QPushButton::clicked, this, &frmConnect::test);
  connect(cmdOk, &QPushButton::clicked, this, &frmConnect::connectToServer);
  connect(cmdCancel, &QPushButton::clicked, this, &frmConnect::reject);
  connect(cboServer, &QComboBox::editTextChanged, this, &frmConnect::forgetFilledPassword);
  connect(txtDatabase, &QLineEdit::textEdited, this, &frmConnect::forgetFilledPassword);
  connect(txtUser, &QLineEdit::textEdited, this, &frmConnect::forgetFilledPassword);
  connect(txtPassword, &QLineEdit::textEdited, this, [this] { filledFor_.reset(); });

  recent_ = ReadRecentServers(SettingsStore::analyzer());
  for (const RecentServer& s : recent_) cboServer->addItem(s.url);
  if (recent_.isEmpty()) {
    cboServer->setEditText(QString());
    askKeyring(std::nullopt);
  } else {
    cboServer->setCurrentIndex(0);
    fillFrom(0);
  }
  // The cursor where typing is most likely needed.
  if (cboServer->currentText().isEmpty())
    cboServer->setFocus();
  else if (!txtUser->text().isEmpty() && !chkSave->isChecked())
    txtPassword->setFocus();
  else
    cmdOk->setFocus();
}

frmConnect::~frmConnect() {
  check_.stop();
  secrets_.stop();
}

std::optional<ServerConnection> frmConnect::ask(QWidget* parent) {
  frmConnect w(parent);
  if (w.exec() != QDialog::Accepted) return std::nullopt;
  return w.connection();
}

void frmConnect::reject() {
  // Closing breaks off whatever is running; a stopped try reports nothing.
  check_.stop();
  secrets_.stop();
  busyControls_.set(false);
  QDialog::reject();
}

void frmConnect::fillFrom(int recentIndex) {
  if (recentIndex < 0 || recentIndex >= recent_.size()) return;
  RecentServer s = recent_[recentIndex];
  if (s.database.isEmpty()) s.database = kDefaultDatabase;
  cboServer->setEditText(s.url);
  txtDatabase->setText(s.database);
  txtUser->setText(s.user);
  txtPassword->clear();
  filledFor_.reset();
  chkSave->setChecked(s.rememberPassword);
  lblFound->clear();
  askKeyring(s.rememberPassword ? std::optional<RecentServer>(s) : std::nullopt);
}

void frmConnect::askKeyring(std::optional<RecentServer> readFor) {
  auto store = sys::secretStore();
  auto answer = std::make_shared<KeyringAnswer>();
  secrets_.start(
      [store, readFor, answer](Stop& stop) {
        answer->available = store->available(&stop);
        if (answer->available && readFor) answer->password = store->read(keyOf(*readFor), &stop);
      },
      [this, readFor, answer](std::exception_ptr) { keyringAnswered(answer->available, readFor, answer->password); });
}

void frmConnect::keyringAnswered(bool available, const std::optional<RecentServer>& readFor,
                                 const std::optional<QString>& password) {
  keyring_ = available;
  chkSave->setEnabled(available && !busyControls_.on());
  chkSave->setToolTip(available ? QStringLiteral("ﾊﾟｽﾜｰﾄﾞをﾃﾞｽｸﾄｯﾌﾟのｷｰﾘﾝｸﾞに保存し、次からは入力を省きます。")
                                : QStringLiteral("ﾊﾟｽﾜｰﾄﾞを保存できるｷｰﾘﾝｸﾞ（Secret Service か KWallet）が"
                                                 "動いていません。\n接続のたびにﾊﾟｽﾜｰﾄﾞを入力してください。"));
  if (!available) chkSave->setChecked(false);
  // Filled only while the fields still show the login it was read for.
  if (readFor && password && sameLogin(login(), *readFor) && txtPassword->text().isEmpty()) {
    txtPassword->setText(*password);
    filledFor_ = readFor;
  }
}

void frmConnect::forgetFilledPassword() {
  // A kept password goes only to the login it was kept for.
  if (!filledFor_ || sameLogin(login(), *filledFor_)) return;
  filledFor_.reset();
  txtPassword->clear();
}

db::ServerLogin frmConnect::login() const {
  db::ServerLogin l;
  l.url = NormalServerUrl(cboServer->currentText());
  l.database = txtDatabase->text().trimmed();
  l.user = txtUser->text().trimmed();
  l.password = txtPassword->text();
  return l;
}

bool frmConnect::urlAccepted() {
  const auto problem = ServerUrlProblem(cboServer->currentText());
  if (!problem) return true;
  ShowMsg(kTitle, *problem, ui::MsgWarnOk);
  cboServer->setFocus();
  cboServer->lineEdit()->selectAll();
  return false;
}

void frmConnect::test() {
  if (check_.busy()) {
    // The second click breaks the try off.
    check_.stop();
    busyControls_.set(false);
    cmdTest->setText(kTestText);
    chkSave->setEnabled(keyring_);
    lblFound->setText(QStringLiteral("中断しました。"));
    return;
  }
  if (urlAccepted()) start(false);
}

void frmConnect::connectToServer() {
  if (!check_.busy() && urlAccepted()) start(true);
}

void frmConnect::start(bool connecting) {
  const db::ServerLogin l = login();
  RecentServer used{l.url, l.database, l.user, keyring_ && chkSave->isChecked()};
  QList<RecentServer> dropped;
  WithRecentServer(recent_, used, &dropped);
  auto store = connecting && keyring_ ? sys::secretStore() : nullptr;
  auto found = std::make_shared<ServerFound>();
  auto keyringProblem = std::make_shared<QString>();
  check_.start(
      [l, used, dropped, store, found, keyringProblem](Stop& stop) {
        *found = CheckServer(l, stop);
        if (!store) return;
        // The server took the login: only now is its password kept, or forgotten.
        const QString key = keyOf(used);
        const auto problem = used.rememberPassword ? store->write(key, l.password, &stop) : store->remove(key, &stop);
        if (problem) *keyringProblem = *problem;
        // Passwords of logins that left the list go with them.
        for (const RecentServer& d : dropped)
          if (d.rememberPassword && keyOf(d) != key) store->remove(keyOf(d), &stop);
      },
      [this, l, used, found, keyringProblem, connecting](std::exception_ptr error) {
        busyControls_.set(false);
        cmdTest->setText(kTestText);
        chkSave->setEnabled(keyring_);
        const QString why = failureText(error);
        if (!why.isEmpty()) {
          lblFound->setText(why);
          if (connecting) ShowMsg(kTitle, QStringLiteral("ｻｰﾊﾞｰに接続できませんでした。\n") + why, ui::MsgStopOk);
          return;
        }
        lblFound->setText(FoundText(*found));
        if (!connecting) return;
        RecentServer kept = used;
        if (!keyringProblem->isEmpty()) {
          kept.rememberPassword = false;
          ShowMsg(kTitle,
                  (used.rememberPassword ? QStringLiteral("ﾊﾟｽﾜｰﾄﾞをｷｰﾘﾝｸﾞに保存できませんでした。\n")
                                         : QStringLiteral("保存されていたﾊﾟｽﾜｰﾄﾞをｷｰﾘﾝｸﾞから消せませんでした。\n")) +
                      *keyringProblem,
                  ui::MsgWarnOk);
        }
        recent_ = WithRecentServer(recent_, kept);
        SettingsStore& settings = SettingsStore::analyzer();
        if (!WriteRecentServers(settings, recent_))
          ShowMsg(kTitle,
                  QStringLiteral("最近使ったｻｰﾊﾞｰを設定ﾌｧｲﾙに書き込めませんでした。\n") + settings.filePath(),
                  ui::MsgWarnOk);
        connection_ = ServerConnection{l, *found};
        accept();
      });
  busyControls_.set(true);
  if (!connecting) {
    cmdTest->setText(QStringLiteral("中止(&T)"));
    cmdTest->setEnabled(true);
  }
  lblFound->setText(connecting ? QStringLiteral("接続しています...") : QStringLiteral("接続を確かめています..."));
}
