#pragma once
// The view options that "view" and "tally" share: which view, its period and weekdays,
// and the target URL, meaning what the list window's selections mean.

#include "analyzer/browse/view_listing.h"
#include "analyzer/cli/command_line.h"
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

// The view options in the table of a command; "view" requires --kind, "tally" does not.
QList<cli::Arg> ViewArgs(bool kindRequired);

// Reads the view options of `line` into `options`. Returns what is wrong with them, or
// nullopt.
std::optional<QString> ApplyViewOptions(const cli::Invocation& line, ViewOptions& options);

// What is wrong with the command's choice of database (one file DB, or --server), or
// nullopt.
std::optional<QString> CheckStoreChoice(const cli::Invocation& line);
// Opens the file DB read-only, or connects to the server of --server, and builds the
// listing of the options with the analyzer's settings (a specified target without --url
// takes the list window's newest history entry). Returns why not, or nullopt.
std::optional<QString> OpenViewListing(const cli::Invocation& line, ViewOptions& options,
                                       std::unique_ptr<db::Database>& database, ViewListing& listing);
