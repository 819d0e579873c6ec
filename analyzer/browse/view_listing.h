#pragma once
// A view's rows as text without a window: the same conditions and the same shown
// columns as the log list window, written as CSV.

#include "analyzer/browse/browse_state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class SettingsStore;
namespace db { class Database; }

struct ViewListingRequest {
  int kind = ViewAll;
  // Private and global views: the private patterns instead of the stored ones.
  // Specified view: the typed address (first entry) instead of the stored one.
  std::optional<QStringList> patterns;
  bool okOnly = false;
  std::optional<QDate> from, to;  // a missing end is the first or last day of the data
  QList<int> weekdays;            // 1 Sunday .. 7 Saturday; empty: every weekday
  int target = TargetAll;
  std::optional<QString> url;     // specified URL; the stored history's newest when absent
};

struct ViewListing {
  QString query;
  QList<int> columns;  // shown columns, in table order
};

// Builds the listing of `request` with the settings of `store`. Returns an error text
// (and leaves `out` alone) when the request cannot give a view.
std::optional<QString> BuildViewListing(const ViewListingRequest& request, const SettingsStore& store,
                                        db::Database& database, ViewListing& out);

// One CSV field: quoted when it holds a comma, a quote or a line break (quotes doubled).
QString CsvField(const QString& text);

// Writes the heading line and every row of `listing`, one line at a time, through
// `write` (each line ends in CR LF). Returns the rows written.
qint64 WriteViewCsv(db::Database& database, const ViewListing& listing,
                    const std::function<void(const QString&)>& write);
