#pragma once
// A failed step as the run-time error report shows it: where it happened, why, and the
// number shown with it.

#include <QString>
#include <cstdint>
#include <utility>

// The number shown with a failure as "(ｴﾗｰｺｰﾄﾞN)". The database engine's result codes and
// the program's own run-time error numbers are two families whose numbers overlap (5, 7
// and 13 mean different things in each), so a code always carries which family it is from.
struct ErrorCode {
  enum class Source : std::uint8_t { None, Engine, Program };
  Source source = Source::None;
  int number = 0;

  static constexpr ErrorCode engine(int n) { return {Source::Engine, n}; }
  static constexpr ErrorCode program(int n) { return {Source::Program, n}; }
  friend constexpr bool operator==(const ErrorCode&, const ErrorCode&) = default;
};

struct RunFailure {
  RunFailure() = default;
  RunFailure(QString reason_, ErrorCode code_, QString place_ = {})
      : reason(std::move(reason_)), code(code_), place(std::move(place_)) {}

  QString reason;  // what failed
  ErrorCode code;
  QString place;   // where: "file 12行目: " for a line of a file, else empty

  // The text of the report: the place, then the reason.
  QString text() const { return place + reason; }
};
