/*
 * Converts UTC request times to local time. apply turns the request's date and time into UTC
 * seconds and calls lookUp only when those seconds fall outside the cached [from_, until_); the
 * starting values 1 and 0 make that range empty, so the first call always looks up.
 */
#include "logformats/utc_to_local.h"

#include <QDateTime>
#include <limits>

namespace logformats {

// An invalid zone falls back to the system's zone.
UtcToLocal::UtcToLocal(const QTimeZone& zone) : zone_(zone.isValid() ? zone : QTimeZone::systemTimeZone()) {}

void UtcToLocal::apply(Request& r) {
  const std::int64_t t = std::int64_t(daysFromCivil(r.year, r.month, r.day)) * 86400 + r.hour * 3600 + r.minute * 60 +
                         r.second;
  if (t < from_ || t >= until_) lookUp(t);
  // The offset is applied in whole minutes; seconds are not changed.
  shiftMinutes(r, offsetMinutes_);
}

void UtcToLocal::lookUp(std::int64_t utcSeconds) {
  constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
  offsetMinutes_ = zone_.offsetFromUtc(at) / 60;
  from_ = std::numeric_limits<std::int64_t>::min();
  until_ = kNever;
  // A zone without transitions keeps one offset for all time, with the range left unbounded.
  if (!zone_.hasTransitions()) return;
  const QTimeZone::OffsetData next = zone_.nextTransition(at);
  if (next.atUtc.isValid()) until_ = next.atUtc.toSecsSinceEpoch();
  // The transition in force at `at` is the last one at or before it.
  const QTimeZone::OffsetData previous = zone_.previousTransition(at.addSecs(1));
  if (previous.atUtc.isValid()) from_ = previous.atUtc.toSecsSinceEpoch();
  // Clamps the range so it always holds utcSeconds, so the next request at the same second does
  // not look up again.
  if (from_ > utcSeconds) from_ = utcSeconds;
  if (until_ <= utcSeconds) until_ = utcSeconds + 1;
}

}  // namespace logformats
