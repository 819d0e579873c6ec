#pragma once
// Where the analyzer's folders and databases are, and what the command line names.

#include "common/user_folders.h"

#include <QString>
#include <QStringList>

struct Session;

// The program's own folder, ending in "/" (a root folder gets no second "/").
QString AppDirOf(const QString& programFolder);

// The folder for the work database: "TMP", else "TEMP", each ending in "/"; when both
// are empty, the per-user cache folder (created, owner only).
QString TempDirOf(const QString& tmp, const QString& temp);
QString TempDir();  // from the environment

// The platform family text used by the network tools; empty on this platform.
QString OsFamily();

// Start-up values in their order: OsFamily, AppDir, SaveDbPath, TempDir, CurDbPath.
void InitSession(Session& s, const QString& programFolder);

// The name part of the first file matching `path` (which may hold wildcards); "" when
// none or when `path` is empty. Search failures are reported as FileExists does.
QString FindFileName(const QString& path);

// Reads the program's arguments into s.cmdFiles: each file found is replaced by its
// folder plus the name found, others are kept as given. Returns 0 when no file was
// recognised, else 1 (log file) or 2 (database file) for the last one recognised.
int ReadCmdLine(Session& s, const QStringList& arguments);

class SingleInstance;
// Takes the per-user lock; when another copy holds it, says so ("２重起動不可") and
// returns false: the program then ends at once.
bool ClaimSingleInstance(SingleInstance& lock);
