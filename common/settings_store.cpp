#include "common/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString g_appDir;
std::unique_ptr<SettingsStore> g_analyzer;

QString configRoot() {
  QString root = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.config");
  return root;
}

// A section name becomes an INI group; keys and groups keep their Japanese names.
QString fullKey(const QString& section, const QString& key) { return section + u'/' + key; }

}  // namespace

const std::vector<SettingDef>& analyzerSettingKeys() {
  static const std::vector<SettingDef> keys = {
      {"Settings", "WinState", "0"},
      {"Settings", "MainLeft", "1000"},
      {"Settings", "MainTop", "1000"},
      {"Settings", "MainWidth", "10410"},
      {"Settings", "MainHeight", "6800"},
      {"Settings", "dataPath", "%AppDir%"},
      {"Settings", "dataPath2", "%AppDir%"},
      {"Settings", "CSVPath", "%AppDir%"},
      {"Settings", "OpenFlg", "1"},
      {"Settings", "CWinSize", "2"},
      {"Settings", "PrnBackC", "1"},
      {"Settings", "FileTypInd", "1"},
      {"Settings", "AccessViewFlg", "0"},
      {"Settings", "SWinSize1", "0"},
      {"Settings", "SubWidth", "4830"},
      {"Settings", "SubHeight", "5500"},
      {"Settings", "SWinSize2", "0"},
      {"Settings", "SubWidth2", "8670"},
      {"Settings", "SubHeight2", "5500"},
      {"Settings", "SWinSize3", "0"},
      {"Settings", "SubWidth3", "8670"},
      {"Settings", "SubHeight3", "5500"},
      {"FieldItem", "RyakuField", "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ,接続日時,ｻｰﾋﾞｽ状態,対象URL"},
      {"IPaddress", "SiteiIP", "192.168.*"},
      {"IPaddress", "PingIP", "127.0.0.1"},
      {"PrivateIP", "IP0", "192.168.*"},
      {"PrivateIP", "IP#", ""},
      {"Syukei", "DefHtml0", "Default.htm"},
      {"Syukei", "DefHtml1", ""},
      {"Syukei", "HPc", "htm,html,asp,pl,cgi"},
      {"Syukei", "DTc", "0"},
      {"NotExt", "Flg", "0"},
      {"NotExt", "Typ", ""},
      {"Import", "TimeZone", ""},
      {"ColWidth", "colw#", "0"},
      {"ColWidth2", "colw#", "0"},
      {"TargetURL0", "URL#", ""},
      {"TargetURL", "URL#", ""},
      {"TargetURL2", "URL#", ""},
      {"TargetURL3", "URL#", ""},
      {"TargetURL4", "URL#", ""},
      {"CSVList", "List#", ""},
      // The last servers connected to; a password is never here (the desktop keyring).
      {"Servers", "URL#", ""},
      {"Servers", "Database#", ""},
      {"Servers", "User#", ""},
      {"Servers", "SavePassword#", "0"},
  };
  return keys;
}

SettingsStore::SettingsStore(const QString& appTitle, const std::vector<SettingDef>& keys)
    : title_(appTitle), keys_(keys) {
  const QString dir = configRoot() + u'/' + appTitle;
  QDir().mkpath(dir);
  settings_ = std::make_unique<QSettings>(dir + u'/' + appTitle + QStringLiteral(".ini"),
                                          QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

SettingsStore& SettingsStore::analyzer() {
  if (!g_analyzer) g_analyzer = std::make_unique<SettingsStore>(QStringLiteral("Tavrin"), analyzerSettingKeys());
  return *g_analyzer;
}

void SettingsStore::resetShared() { g_analyzer.reset(); }

void SettingsStore::setAppDir(const QString& appDir) { g_appDir = appDir; }
QString SettingsStore::appDir() { return g_appDir; }

QString SettingsStore::filePath() const { return settings_->fileName(); }

QString SettingsStore::defaultOf(const QString& section, const QString& key) const {
  const SettingDef* family = nullptr;
  for (const SettingDef& d : keys_) {
    if (section != QLatin1String(d.section)) continue;
    const QString k = QString::fromUtf8(d.key);
    if (k == key) {
      family = &d;
      break;
    }
    if (!family && k.endsWith(u'#')) {
      const QString prefix = k.chopped(1);
      bool numeric = false;
      if (key.startsWith(prefix)) key.mid(prefix.size()).toUInt(&numeric);
      if (numeric) family = &d;
    }
  }
  if (!family) return QString();
  const QString v = QString::fromUtf8(family->value);
  return v == u"%AppDir%" ? g_appDir : v;
}

QString SettingsStore::text(const QString& section, const QString& key) const {
  return text(section, key, defaultOf(section, key));
}

bool SettingsStore::contains(const QString& section, const QString& key) const {
  return settings_->contains(fullKey(section, key));
}

QString SettingsStore::text(const QString& section, const QString& key, const QString& fallback) const {
  const QVariant v = settings_->value(fullKey(section, key));
  return v.isValid() ? v.toString() : fallback;
}

qint64 SettingsStore::number(const QString& section, const QString& key) const {
  bool ok = false;
  const qint64 n = text(section, key).trimmed().toLongLong(&ok);
  if (ok) return n;
  return defaultOf(section, key).toLongLong();
}

void SettingsStore::write(const QString& section, const QString& key, const QString& value) {
  settings_->setValue(fullKey(section, key), value);
}

void SettingsStore::write(const QString& section, const QString& key, qint64 value) {
  write(section, key, QString::number(value));
}

void SettingsStore::deleteSection(const QString& section) { settings_->remove(section); }

bool SettingsStore::sync() {
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}
