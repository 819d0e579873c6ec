#include "analyzer/browse/table_reads.h"

#include "platform/db/engine.h"

namespace {

// The database's interrupter is the stop's way to break off the read; it is taken back
// before the database closes.
template <class Read>
auto withInterrupt(const DataSource& source, sys::BackgroundTask::Stop& stop, Read&& read) {
  auto database = source.openForReading();
  const sys::BackgroundTask::Stop::InterruptScope interruptible(stop, database->interrupter());
  return read(*database);
}

}  // namespace

TableReads& tableReads() {
  static TableReads reads{
      [](ViewSpanInfo& span, const DataSource& source, const SpanFilter& filter, sys::BackgroundTask::Stop& stop) {
        withInterrupt(source, stop, [&](db::Database& database) { ReadViewSpan(span, database, filter); });
      },
      [](const DataSource& source, const QString& query, sys::BackgroundTask::Stop& stop) {
        return withInterrupt(source, stop, [&](db::Database& database) { return qint64(database.rowCount(query)); });
      }};
  return reads;
}
