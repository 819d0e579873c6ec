#pragma once
// Moves UTC request times into the wall-clock time of a time zone, daylight saving
// included. The offset is looked up once per stretch between two of the zone's
// transitions, so a file of millions of lines costs a handful of lookups.

#include "logformats/request.h"

#include <QTimeZone>
#include <cstdint>

namespace logformats {

class UtcToLocal {
 public:
  explicit UtcToLocal(const QTimeZone& zone);
  void apply(Request& r);

 private:
  void lookUp(std::int64_t utcSeconds);

  QTimeZone zone_;
  std::int64_t from_ = 1, until_ = 0;  // UTC seconds [from_, until_) where offset_ holds
  int offsetMinutes_ = 0;
};

}  // namespace logformats
