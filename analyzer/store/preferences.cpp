/*
 * Copies each preference from the settings store into one Preferences value, key by key. Two
 * lambdas turn section and key literals into lookups for numbers and texts. Folders are normalised
 * to end in "/", AccessViewFlg is reduced to 0 or 1, and the time zone text is trimmed.
 */
#include "analyzer/store/preferences.h"

#include "analyzer/store/session.h"
#include "common/settings_store.h"

namespace {

// Folders are kept with a trailing "/" everywhere else in the program.
QString asFolder(const QString& path) {
  // An empty path stays empty rather than becoming "/".
  if (path.isEmpty() || path.endsWith(u'/')) return path;
  return path + u'/';
}

}  // namespace

Preferences ReadPreferences(const SettingsStore& store) {
  const auto num = [&](const char* section, const char* key) {
    return int(store.number(QString::fromUtf8(section), QString::fromUtf8(key)));
  };
  const auto txt = [&](const char* section, const char* key) {
    return store.text(QString::fromUtf8(section), QString::fromUtf8(key));
  };
  Preferences p;
  p.dataPath = asFolder(txt("Settings", "dataPath"));
  p.dataPath2 = asFolder(txt("Settings", "dataPath2"));
  p.csvPath = asFolder(txt("Settings", "CSVPath"));
  p.openFlg = num("Settings", "OpenFlg");
  p.listWindowState = num("Settings", "CWinSize");
  p.prnBackC = num("Settings", "PrnBackC");
  p.fileTypInd = num("Settings", "FileTypInd");
  // Any non-zero stored value counts as 1.
  p.accessViewFlg = num("Settings", "AccessViewFlg") ? 1 : 0;

  p.ryakuField = txt("FieldItem", "RyakuField");
  p.specifiedAddress = txt("IPaddress", "SiteiIP");
  p.pingTarget = txt("IPaddress", "PingIP");
  // Keys IP0, IP1 and so on, one for each element of privatePatterns.
  for (int i = 0; i < int(p.privatePatterns.size()); ++i)
    p.privatePatterns[i] = store.text(QStringLiteral("PrivateIP"), QStringLiteral("IP") + QString::number(i));
  p.defaultDocs[0] = txt("Syukei", "DefHtml0");
  p.defaultDocs[1] = txt("Syukei", "DefHtml1");
  p.homePageExts = txt("Syukei", "HPc");
  p.dataTallyChoice = num("Syukei", "DTc");
  p.notExtFlg = num("NotExt", "Flg");
  p.notExtTyp = txt("NotExt", "Typ");
  p.timeZone = txt("Import", "TimeZone").trimmed();
  return p;
}
