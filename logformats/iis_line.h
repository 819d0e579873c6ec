#pragma once
// Lines of the server's comma-separated log format: fifteen fields a request, dates in
// month/day/year order and local times.
//
// Lines are handled as raw code-page-932 bytes: "," " " "-" never occur inside a
// double-byte character, so splitting needs no conversion.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace logformats {

// One line split into its fields, pointing into the line (and into `params` for the
// parameters field, which is rewritten).
struct LogItem {
  std::array<std::string_view, 15> field;
  std::string params;  // scratch, reused from line to line
  char stamp[18] = {};  // date and time of a request read from another format
  void clear() {
    field.fill(std::string_view());
  }
};

// Field numbers of the format.
enum IisField {
  kClient = 0, kUser, kDate, kTime, kService, kServerName, kServerIp, kTimeTaken, kBytesReceived, kBytesSent,
  kStatus, kWin32Status, kMethod, kUrl, kParams
};

struct Request;

// The fifteen fields of a request read from another format: what that format does not
// state is "-" for a text and "0" for a number, as the server writes them; the date and
// time are written into item.stamp.
void requestToItem(const Request& r, LogItem& item);

// Splits one line into its fifteen fields. Fields are trimmed; a line with fewer than
// fifteen has the rest empty; the parameters run to the end of the line, with empty
// pieces and the line's closing comma dropped.
void splitIisLine(std::string_view line, LogItem& item);

// Trims blanks (spaces and tabs) from both ends.
inline std::string_view trimBlanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// "m/d/yy" or "m/d/yyyy" (also "yyyy-mm-dd" and "yyyy/mm/dd") plus "h:mm[:ss]" into
// "yyyy-mm-dd hh:mm:ss"; false when either does not convert. Two-digit years 00-29 are
// 2000-2029, 30-99 are 1930-1999.
bool convertDateTime(std::string_view date, std::string_view time, char out[19]);
// A whole 64-bit integer with an optional sign; false when it does not convert.
bool convertNumber(std::string_view text, std::int64_t& out);
// The label of a status code ("正常" for 200) as UTF-8, or nullptr when it has none.
const char* statusLabel(std::string_view code);
// Cuts code-page bytes to at most n bytes, never splitting a double-byte character, and
// drops trailing blanks.
std::string_view cutBytes(std::string_view cp932, int n);

// The order of day, month and year that a server wrote its dates in.
enum class DateOrder { Default, MonthDayYear, YearMonthDay, DayMonthYear };
// Reads a date in the given order. A date that cannot be valid in that order (a month
// over 12, a four-digit year in another place) is read in the first order that makes it
// valid, month/day/year first. Default reads as convertDateTime does.
bool readDate(std::string_view date, DateOrder order, int& y, int& m, int& d);
// "h:mm[:ss]"; false when it does not convert.
bool readTime(std::string_view time, int& h, int& m, int& s);
// Whether the day exists (years 100 to 9999).
bool validDate(int y, int m, int d);

}  // namespace logformats
