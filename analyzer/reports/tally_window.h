#pragma once
// What the three tally grid windows keep apart: caption, settings keys, count text.

#include "analyzer/reports/tally_run.h"

#include <QString>

#include <memory>

namespace db {
class Database;
}

struct TallyWindowKeys {
  QString history;    // section of the specified-URL history
  QString state;      // "Settings" key of the window state at close
  QString width, height;  // "Settings" keys of the normal size, in twips
  QString columnWidths;   // section of stored column widths; empty: never stored
};

TallyWindowKeys TallyKeys(TallyReport report);
QString TallyWindowCaption(TallyReport report);
// The count part of the status label: URLs of the URL tally, rows of a cross tally.
QString TallyCountText(TallyReport report, qint64 rows);

// "ｴﾗｰ:<code> <text>", how the tally windows name a database error.
QString DbErrorText(int code, const QString& text);
// Closes and drops the window's database; gives back what went wrong ("ｴﾗｰ:..."), or
// nothing when it closed cleanly or there was none.
QString CloseTallyDatabase(std::unique_ptr<db::Database>& database);
// Tells what closing a tally window could not do: close its database cleanly (`dbError`
// not empty) or write the settings file. Silent when both went well.
void ReportCloseFailures(const QString& title, const QString& dbError, bool settingsWritten,
                         const QString& settingsPath);
