#pragma once
// The view options that "view" and "tally" share: which view, its period and weekdays,
// and the target URL, meaning what the list window's selections mean.

#include "analyzer/browse/view_listing.h"
#include "platform/db/engine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct ViewOptions {
  ViewListingRequest request;
  bool kindGiven = false;
  bool urlGiven = false;
};

// The usage lines of the view options.
extern const char* const kViewOptionsUsage;

// Takes the view option at args[i], and its value (i moves past it). False when args[i]
// is no view option; a view option with a wrong value sets `error`.
bool TakeViewOption(const QStringList& args, int& i, ViewOptions& options, QString& error);

// Opens `dbPath` read-only and builds the listing of the options with the analyzer's
// settings (a specified target without --url takes the list window's newest history
// entry). Returns why not, or nullopt.
std::optional<QString> OpenViewListing(const QString& dbPath, ViewOptions& options,
                                       std::unique_ptr<db::Database>& database, ViewListing& listing);
