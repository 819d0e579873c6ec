#include "analyzer/reports/tally_run.h"

#include "analyzer/reports/tally_query.h"

QString TallyQueryText(const TallySpec& spec) {
  switch (spec.report) {
    case TallyReport::Url: return UrlTallyQuery(spec.where);
    case TallyReport::ClientUrl: return ClientUrlTallyQuery(spec.where);
    case TallyReport::UrlTime: return UrlTimeTallyQuery(spec.where, spec.bucket);
  }
  return QString();
}

std::unique_ptr<db::RecordSet> OpenTally(db::Database& database, const TallySpec& spec) {
  return database.openRecordSet(TallyQueryText(spec), db::RecordSetKind::Dynaset);
}

QStringList TallyCaptions(const db::RecordSet& rs, const TallySpec& spec) {
  QStringList captions;
  const bool weekdays = spec.report == TallyReport::UrlTime && spec.bucket == BucketWeekday;
  for (int i = 0; i < rs.fieldCount(); ++i) {
    const QString name = rs.fieldName(i);
    // The two row headings keep their names; only bucket columns are weekdays.
    captions << (weekdays && i >= 2 ? WeekdayBucketCaption(name) : name);
  }
  return captions;
}
