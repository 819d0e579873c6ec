#pragma once
// Secrets, such as a server's password, kept by the desktop's keyring (the Secret Service
// or KWallet) and never in a file of ours. Each call waits for the keyring's answer, and
// the keyring may first ask the user to unlock it: call from a worker thread, never from
// a window's. A worker's stop breaks the wait off; the keyring's answer is then dropped.

#include "platform/system/background_task.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sys {

class SecretStore {
 public:
  using Stop = BackgroundTask::Stop;
  virtual ~SecretStore() = default;

  // Whether secrets can be kept at all: false when no keyring service answers.
  virtual bool available(const Stop* stop = nullptr) = 0;
  // The secret under `key`; nullopt when there is none or the keyring cannot be read.
  virtual std::optional<QString> read(const QString& key, const Stop* stop = nullptr) = 0;
  // What went wrong, nullopt once the keyring holds it.
  virtual std::optional<QString> write(const QString& key, const QString& secret, const Stop* stop = nullptr) = 0;
  // What went wrong, nullopt once the keyring holds nothing under `key`.
  virtual std::optional<QString> remove(const QString& key, const Stop* stop = nullptr) = 0;
};

// The store in use: the desktop's keyring unless another was put in its place.
std::shared_ptr<SecretStore> secretStore();
// Makes secretStore() give what `factory` makes (tests: a store in memory); an empty
// function brings the keyring back.
void setSecretStoreFactory(std::function<std::shared_ptr<SecretStore>()> factory);

// The key of the password of a login to a server: its URL, user and database.
QString serverLoginKey(const QString& url, const QString& user, const QString& database);

}  // namespace sys
