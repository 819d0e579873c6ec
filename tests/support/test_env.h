#pragma once
// A fresh per-test world: a temporary folder that holds the settings store, the cache,
// the runtime folder and TMP, and a scripted prompter that fails the test on any
// question it was not told to expect.

#include "platform/ui/scripted_prompter.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

class TestEnv {
 public:
  TestEnv();
  ~TestEnv();

  QString dir() const { return tmp_.path() + u'/'; }     // ends in "/"
  QString path(const QString& name) const { return dir() + name; }
  // Writes a file (bytes as given) below dir() and returns its full path.
  QString writeFile(const QString& name, const QByteArray& bytes) const;

  ui::ScriptedPrompter& prompter() { return *prompter_; }

 private:
  QTemporaryDir tmp_;
  std::map<QByteArray, std::optional<QByteArray>> saved_;
  std::unique_ptr<ui::ScriptedPrompter> prompter_;
  ui::Prompter* previous_ = nullptr;
};
