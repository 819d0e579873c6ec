#include "platform/system/secret_store.h"

#include <QThread>
#include <QUrl>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sys {

namespace {

const QString kService = QStringLiteral("Tavrin");
// A key that is never written: reading it tells whether a keyring answers.
const QString kProbeKey = QStringLiteral("probe");
// How often a waiting caller looks at its stop.
constexpr std::chrono::milliseconds kStopPoll(50);

// One answer of the keyring, handed from the keyring's thread to the caller.
struct Answer {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  QKeychain::Error error = QKeychain::NoError;
  QString errorText;
  QString secret;
};

// The keyring's jobs run on a thread of their own with an event loop, so that a caller on
// any thread (or none with a loop) can wait for them.
class KeychainStore : public SecretStore {
 public:
  KeychainStore() {
    home_ = new QObject;
    home_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, home_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("keyring"));
    thread_.start();
  }
  ~KeychainStore() override {
    thread_.quit();
    thread_.wait();
  }

  bool available(const Stop* stop) override {
    if (known_) return true;
    const auto a = ask(Kind::Read, kProbeKey, {}, stop);
    // Found or not, the keyring answered; a missing service or bus is an error.
    known_ = a && (a->error == QKeychain::NoError || a->error == QKeychain::EntryNotFound);
    return known_;
  }

  std::optional<QString> read(const QString& key, const Stop* stop) override {
    const auto a = ask(Kind::Read, key, {}, stop);
    if (!a || a->error != QKeychain::NoError) return std::nullopt;
    return a->secret;
  }

  std::optional<QString> write(const QString& key, const QString& secret, const Stop* stop) override {
    return failure(ask(Kind::Write, key, secret, stop), false);
  }

  std::optional<QString> remove(const QString& key, const Stop* stop) override {
    return failure(ask(Kind::Remove, key, {}, stop), true);
  }

 private:
  enum class Kind { Read, Write, Remove };

  // Starts a job on the keyring's thread and waits for its end; null when stopped first.
  std::shared_ptr<Answer> ask(Kind kind, const QString& key, const QString& secret, const Stop* stop) {
    auto a = std::make_shared<Answer>();
    QObject* home = home_;
    QMetaObject::invokeMethod(
        home,
        [a, kind, key, secret, home] {
          QKeychain::Job* job = nullptr;
          if (kind == Kind::Read) {
            job = new QKeychain::ReadPasswordJob(kService, home);
          } else if (kind == Kind::Write) {
            auto* w = new QKeychain::WritePasswordJob(kService, home);
            w->setTextData(secret);
            job = w;
          } else {
            job = new QKeychain::DeletePasswordJob(kService, home);
          }
          job->setKey(key);
          job->setInsecureFallback(false);  // never a file in the clear
          QObject::connect(job, &QKeychain::Job::finished, home, [a](QKeychain::Job* j) {
            std::lock_guard lock(a->m);
            a->error = j->error();
            a->errorText = j->errorString();
            if (const auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) a->secret = r->textData();
            a->done = true;
            a->cv.notify_all();
          });
          job->start();  // deletes itself once finished
        },
        Qt::QueuedConnection);
    std::unique_lock lock(a->m);
    while (!a->cv.wait_for(lock, kStopPoll, [&] { return a->done; }))
      if (stop && stop->requested()) return nullptr;
    return a;
  }

  static std::optional<QString> failure(const std::shared_ptr<Answer>& a, bool noneIsDone) {
    if (!a) return QStringLiteral("中断しました。");
    if (a->error == QKeychain::NoError || (noneIsDone && a->error == QKeychain::EntryNotFound)) return std::nullopt;
    return a->errorText.isEmpty() ? QStringLiteral("ｷｰﾘﾝｸﾞが応答しません。") : a->errorText;
  }

  QThread thread_;
  QObject* home_ = nullptr;
  std::atomic<bool> known_{false};
};

std::mutex g_factoryMutex;
std::function<std::shared_ptr<SecretStore>()> g_factory;

}  // namespace

std::shared_ptr<SecretStore> secretStore() {
  {
    std::lock_guard lock(g_factoryMutex);
    if (g_factory) return g_factory();
  }
  // One keyring thread for the whole run.
  static const std::shared_ptr<SecretStore> keyring = std::make_shared<KeychainStore>();
  return keyring;
}

void setSecretStoreFactory(std::function<std::shared_ptr<SecretStore>()> factory) {
  std::lock_guard lock(g_factoryMutex);
  g_factory = std::move(factory);
}

QString serverLoginKey(const QString& url, const QString& user, const QString& database) {
  // Each part percent-encoded, so that the spaces between them cannot occur inside one.
  const auto part = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, ":/@")); };
  return QStringLiteral("server %1 %2 %3").arg(part(url), part(user), part(database));
}

}  // namespace sys
