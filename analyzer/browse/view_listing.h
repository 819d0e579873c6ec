#pragma once
// A view's rows without a window: the same conditions and the same shown columns as the
// log list window, for tavrin-cli to write as CSV (CsvWriter).

#include "analyzer/browse/view_span.h"
#include "analyzer/browse/browse_state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct Preferences;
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
  QString url;                    // specified URL pattern; the caller supplies the history's newest
};

struct ViewListing {
  QString viewCondition;    // the view's condition joined with the period; may be empty
  QString periodCondition;  // the period alone; empty for the whole period
  QString targetCondition;  // the target URL condition; empty for every URL
  SpanFilter allAddressSpan;  // the rows of the all-address view in this period
  QString query;
  QList<int> columns;  // shown columns, in table order
};

// Builds the listing of `request` with the analyzer's preferences `prefs` (private
// patterns, specified address, default documents, home-page extensions, shown columns).
// Returns an error text (and leaves `out` alone) when the request cannot give a view.
std::optional<QString> BuildViewListing(const ViewListingRequest& request, const Preferences& prefs,
                                        db::Database& database, ViewListing& out);
