#pragma once
// Running a tally: the query of each report and the captions of its columns, the same for
// the tally windows and tavrin-cli.

#include "platform/db/engine.h"

#include <QString>
#include <QStringList>
#include <memory>

enum class TallyReport { Url, ClientUrl, UrlTime };

struct TallySpec {
  TallyReport report = TallyReport::Url;
  QString where;   // TallyWhere(view condition, target condition)
  int bucket = 0;  // TimeBucket of the URL by date cross tally
};

QString TallyQueryText(const TallySpec& spec);
// Runs the tally on `database`; throws db::DbError when it cannot.
std::unique_ptr<db::RecordSet> OpenTally(db::Database& database, const TallySpec& spec);
// The captions the grid and the CSV heading show: the field names, with the weekday
// buckets named "日" to "土".
QStringList TallyCaptions(const db::RecordSet& rs, const TallySpec& spec);
