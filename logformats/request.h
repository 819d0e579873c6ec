#pragma once
// One request as every line format sees it, pointing into the line it came from (or
// into its own `unescaped` text, so a Request is not copied or moved while in use).

#include <string>
#include <string_view>

namespace logformats {

struct Request {
  std::string_view client, user, method, url, query, protocol, status, bytesSent, bytesReceived, timeTaken, server;
  // What only the W3C extended format states: site, computer, server address, system status.
  std::string_view site, computer, serverIp, win32Status;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string_view zone;  // "+0900" when the line states its own offset, else empty
  // The request text with its escapes undone, when the line held any; kept from line to
  // line so that its room is reused.
  std::string unescaped;
};

// Moves the request's time by `minutes`, across days, months and years.
void shiftMinutes(Request& r, int minutes);
// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long daysFromCivil(int y, int m, int d);

}  // namespace logformats
