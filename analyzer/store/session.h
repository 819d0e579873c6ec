#pragma once
// The analyzer's process-wide values. The main window owns one Session for the life of
// the process and hands it to the logic that reads or changes it.

#include "platform/db/engine.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Values kept in the settings store and read at start-up.
struct Preferences {
  QString dataPath;   // folder of the last log files chosen, ends in "/"
  QString dataPath2;  // folder of the last database files chosen, ends in "/"
  QString csvPath;    // folder of the last CSV file
  int openFlg = 1;        // 1: show the log file dialog at start
  int listWindowState = 2;  // "CWinSize": 0 normal, 1 minimized, 2 maximized
  int prnBackC = 1;       // 1: hard copies print with white backgrounds
  int fileTypInd = 1;     // filter position - 1 of the log file dialog
  int accessViewFlg = 0;  // "正常ｱｸｾｽ分のみ対象"
  QString ryakuField;     // column names shown by "選択情報のみ"
  QString specifiedAddress;  // "SiteiIP"
  QString pingTarget;        // "PingIP"
  std::array<QString, 7> privatePatterns;
  std::array<QString, 2> defaultDocs;
  QString homePageExts;  // "HPc"
  int dataTallyChoice = 0;  // "DTc"
  int notExtFlg = 0;        // URL filter mode of the import, 0 to 3
  QString notExtTyp;        // extensions excluded in filter mode 2
  QString timeZone;         // zone W3C times are shown in (IANA name); "" the machine's
};

struct Session {
  QString appDir;     // program folder, ends in "/"
  QString tempDir;    // ends in "/"
  QString osFamily;   // "" on this platform
  QString saveDbPath;
  QString curDbPath;
  // The server whose rows are the current data; none while the data is a file.
  std::optional<db::ServerLogin> server;
  QStringList cmdFiles;  // files of the current import or open
  int dataState = 0;     // 0 nothing loaded, 1 work database filled, 2 stored database open in place
  // Where the data loaded now was last saved, or a file the user agreed to have replaced
  // by it: "上書き保存" writes there again without asking. Empty after every load.
  QString savedDbPath;
  QDateTime periodFirst, periodLast;  // DataPeriod; invalid until rows were loaded
  qint64 recordCount = 0;
  bool cancelFlag = false;
  Preferences prefs;
  // URL filter list of the import, rebuilt from prefs by GetNotExtList (log_parser.h).
  QStringList notExtList{QString()};

  QString workDbPath() const { return tempDir + QStringLiteral("log.mdb"); }
};
