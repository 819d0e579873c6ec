#pragma once
// The per-user settings store: text values addressed by application title, section and
// key, kept as an INI file at $XDG_CONFIG_HOME/<title>/<title>.ini. Every key a program
// reads is declared with its default in that program's key table, so a read names no
// default of its own.

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSettings;

struct SettingDef {
  const char* section;
  const char* key;     // a family of numbered keys ends in "#": "colw#" stands for colw0, colw1 ...
  const char* value;   // default; "%AppDir%" stands for the program folder
};

class SettingsStore {
 public:
  SettingsStore(const QString& appTitle, const std::vector<SettingDef>& keys);
  ~SettingsStore();

  // The analyzer's store ("Tavrin") with the key table below.
  static SettingsStore& analyzer();
  // Drops the shared stores so that the next use reopens them (after tests change
  // $XDG_CONFIG_HOME, or after a reset).
  static void resetShared();
  // What "%AppDir%" defaults become.
  static void setAppDir(const QString& appDir);
  static QString appDir();

  QString filePath() const;

  QString text(const QString& section, const QString& key) const;
  QString text(const QString& section, const QString& key, const QString& fallback) const;
  // The stored value as a number; a missing value or one that is not a number reads as
  // the key's default.
  qint64 number(const QString& section, const QString& key) const;

  // Whether the file holds a value for the key (rather than the default standing in).
  bool contains(const QString& section, const QString& key) const;

  void write(const QString& section, const QString& key, const QString& value);
  void write(const QString& section, const QString& key, qint64 value);
  void deleteSection(const QString& section);
  // Writes the file out; false when it could not be written (a full disk, no rights).
  bool sync();

  // The declared default of a key ("" for an undeclared key).
  QString defaultOf(const QString& section, const QString& key) const;

 private:
  QString title_;
  std::vector<SettingDef> keys_;
  std::unique_ptr<QSettings> settings_;
};

// The analyzer's keys and defaults.
const std::vector<SettingDef>& analyzerSettingKeys();
