#pragma once
// Where the schedule reads the time; tests put in a clock that they move by hand.

#include <QDateTime>

namespace conv {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace conv
