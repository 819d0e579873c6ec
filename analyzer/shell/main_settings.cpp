#include "analyzer/shell/main_settings.h"

#include "analyzer/shell/startup.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/file_checks.h"
#include "common/settings_store.h"

#include <QFile>

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kIp = QStringLiteral("IPaddress");
}  // namespace

MainPlacement ReadPlacement(const SettingsStore& store) {
  MainPlacement p;
  const qint64 state = store.number(kSettings, QStringLiteral("WinState"));
  p.sizeStored = store.contains(kSettings, QStringLiteral("MainWidth"));
  if (state == WinNormal || state == WinMinimized) {
    p.kind = MainPlacement::Restore;
    p.twips = QRect(int(store.number(kSettings, QStringLiteral("MainLeft"))),
                    int(store.number(kSettings, QStringLiteral("MainTop"))),
                    int(store.number(kSettings, QStringLiteral("MainWidth"))),
                    int(store.number(kSettings, QStringLiteral("MainHeight"))));
  } else if (state == WinMaximized) {
    p.kind = MainPlacement::Maximized;
  } else {
    p.kind = MainPlacement::Designed;
    p.twips = QRect(0, 0, kDesignedWidthTw, kDesignedHeightTw);
  }
  return p;
}

void LoadMainSettings(const SettingsStore& store, Session& s) {
  s.prefs = ReadPreferences(store);
  Preferences& p = s.prefs;
  if (!CanWriteDir(p.dataPath)) p.dataPath = s.tempDir;
  if (!CanWriteDir(p.dataPath2)) p.dataPath2 = s.tempDir;
  if (!CanWriteDir(p.csvPath)) p.csvPath = UserFilesDir(s.appDir);
}

void SaveMainSettings(SettingsStore& store, const Session& s, int winState, const QRect& twips) {
  const Preferences& p = s.prefs;
  store.write(kSettings, QStringLiteral("WinState"), qint64(winState));
  if (winState == WinNormal) {
    store.write(kSettings, QStringLiteral("MainLeft"), qint64(twips.x()));
    store.write(kSettings, QStringLiteral("MainTop"), qint64(twips.y()));
    store.write(kSettings, QStringLiteral("MainWidth"), qint64(twips.width()));
    store.write(kSettings, QStringLiteral("MainHeight"), qint64(twips.height()));
  }
  store.write(kSettings, QStringLiteral("dataPath"), p.dataPath);
  store.write(kSettings, QStringLiteral("dataPath2"), p.dataPath2);
  store.write(kSettings, QStringLiteral("CSVPath"), p.csvPath);
  store.write(kSettings, QStringLiteral("CWinSize"), qint64(p.listWindowState));
  store.write(kSettings, QStringLiteral("PrnBackC"), qint64(p.prnBackC));
  store.write(kSettings, QStringLiteral("FileTypInd"), qint64(p.fileTypInd));
  store.write(kSettings, QStringLiteral("AccessViewFlg"), qint64(p.accessViewFlg ? 1 : 0));
  store.write(kIp, QStringLiteral("SiteiIP"), p.specifiedAddress);
  store.write(kIp, QStringLiteral("PingIP"), p.pingTarget);
  store.sync();
}

bool DeleteWorkDb(const Session& s) {
  const QString path = s.workDbPath();
  if (!QFile::exists(path)) return true;
  return QFile::remove(path);
}
