/*
 * Gives each test its own temporary home, config, cache, runtime, state and temp locations through
 * environment variables, saving each variable's earlier value for the destructor to restore. It
 * also resets the shared settings store, installs a scripted prompter that fails the test on an
 * unexpected question, and turns fatal exits into test failures.
 */
#include "tests/support/test_env.h"

#include "common/file_checks.h"
#include "common/settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestEnv::TestEnv() {
  const QString base = tmp_.path();
  const auto set = [&](const char* name, const QString& value) {
    // Records whether the variable was set at all, so restoring can unset it rather than leave it
    // empty.
    saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    // A null value (used for TEMP) unsets the variable.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value.toUtf8());
  };
  for (const char* sub : {"config", "cache", "run", "tmp"}) QDir().mkpath(base + u'/' + QLatin1String(sub));
  // The test's folder is the user's home: folders made in it are the user's own.
  set("HOME", base);
  set("XDG_CONFIG_HOME", base + QStringLiteral("/config"));
  set("XDG_CACHE_HOME", base + QStringLiteral("/cache"));
  set("XDG_RUNTIME_DIR", base + QStringLiteral("/run"));
  set("XDG_STATE_HOME", base + QStringLiteral("/state"));  // the converter's run log
  set("TMP", base + QStringLiteral("/tmp"));
  set("TEMP", QString());
  SettingsStore::resetShared();
  prompter_ = std::make_unique<ui::ScriptedPrompter>([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
  previous_ = ui::installPrompter(prompter_.get());
  setFatalExitHandler([](int code) { ADD_FAILURE() << "the program would end here with code " << code; });
}

TestEnv::~TestEnv() {
  setFatalExitHandler(nullptr);
  ui::installPrompter(previous_);
  // The earlier prompter is reinstalled before this one is destroyed, so no freed prompter stays
  // installed.
  prompter_.reset();
  SettingsStore::resetShared();
  for (const auto& [name, value] : saved_) {
    if (value)
      qputenv(name.constData(), *value);
    else
      qunsetenv(name.constData());
  }
}

QString TestEnv::writeFile(const QString& name, const QByteArray& bytes) const {
  const QString p = path(name);
  // Makes any parent folders, so name may contain subfolders.
  QDir().mkpath(QFileInfo(p).absolutePath());
  QFile f(p);
  // A failed open marks the test failed but still returns the path.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << p.toStdString();
  f.write(bytes);
  return p;
}
