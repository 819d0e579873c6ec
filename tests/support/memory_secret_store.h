#pragma once
// A keyring in memory, put in place of the desktop's for as long as it lives, so that no
// test reaches a real keyring. `present` false stands for a machine where none runs.

#include "platform/system/secret_store.h"

#include <QMap>
#include <mutex>

class MemorySecretStore : public sys::SecretStore {
 public:
  explicit MemorySecretStore(bool present = true) : present_(present) {}

  bool available(const Stop*) override { return present_; }
  std::optional<QString> read(const QString& key, const Stop*) override {
    std::lock_guard lock(m_);
    if (!present_ || !secrets_.contains(key)) return std::nullopt;
    return secrets_.value(key);
  }
  std::optional<QString> write(const QString& key, const QString& secret, const Stop*) override {
    if (!present_) return QStringLiteral("no keyring");
    std::lock_guard lock(m_);
    secrets_[key] = secret;
    return std::nullopt;
  }
  std::optional<QString> remove(const QString& key, const Stop*) override {
    if (!present_) return QStringLiteral("no keyring");
    std::lock_guard lock(m_);
    secrets_.remove(key);
    return std::nullopt;
  }

  QMap<QString, QString> secrets() const {
    std::lock_guard lock(m_);
    return secrets_;
  }

 private:
  const bool present_;
  mutable std::mutex m_;
  QMap<QString, QString> secrets_;
};

// Makes sys::secretStore() give `store` for the scope.
class SecretStoreScope {
 public:
  explicit SecretStoreScope(std::shared_ptr<MemorySecretStore> store) {
    sys::setSecretStoreFactory([store] { return store; });
  }
  ~SecretStoreScope() { sys::setSecretStoreFactory({}); }
  SecretStoreScope(const SecretStoreScope&) = delete;
  SecretStoreScope& operator=(const SecretStoreScope&) = delete;
};
