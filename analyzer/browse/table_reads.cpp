#include "analyzer/browse/table_reads.h"

#include "platform/db/engine.h"

namespace {

// The database's interrupter is the stop's way to break off the read; it is taken back
// before the database closes.
template <class Read>
auto withInterrupt(const QString& dbPath, sys::BackgroundTask::Stop& stop, Read&& read) {
  auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, database->interrupter());
  return read(*database);
}

}  // namespace

TableReads& tableReads() {
  static TableReads reads{
      [](ViewSpanInfo& span, const QString& dbPath, const SpanFilter& filter, sys::BackgroundTask::Stop& stop) {
        stop.setInterrupt({});
        if (!stop.requested()) ReadViewSpan(span, dbPath, filter);
      },
      [](const QString& dbPath, const QString& query, sys::BackgroundTask::Stop& stop) {
        return withInterrupt(dbPath, stop, [&](db::Database& database) { return qint64(database.rowCount(query)); });
      }};
  return reads;
}
