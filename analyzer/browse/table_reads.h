#pragma once
// The reads of the list windows that go over a whole table: the span of the all-address
// view and the count of a view's rows. They run on a worker thread with a connection of
// their own, so a window over tens of millions of rows stays responsive; tests put slow
// or failing ones in their place.

#include "analyzer/browse/view_span.h"
#include "analyzer/store/data_source.h"
#include "platform/system/background_task.h"

#include <QString>
#include <functional>

struct TableReads {
  // Fills `span` for `filter` from the data at `source`; throws db::DbError.
  std::function<void(ViewSpanInfo& span, const DataSource& source, const SpanFilter& filter,
                     sys::BackgroundTask::Stop& stop)>
      span;
  // The rows of a dialect query; throws db::DbError.
  std::function<qint64(const DataSource& source, const QString& query, sys::BackgroundTask::Stop& stop)> count;
};

// The reads in use; the program's own unless a test has replaced them.
TableReads& tableReads();
