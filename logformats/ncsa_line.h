#pragma once
// The NCSA common log format, one request a line:
//   client - user [dd/Mon/yyyy:HH:MM:SS +HHMM] "METHOD url[?query] PROTOCOL" status bytes
// Lines with more after the byte count (the combined form's referrer and agent) read too.

#include "logformats/request.h"

#include <string>
#include <string_view>

namespace logformats {

// Reads a line; false with `reason` set when it is not a request of the format.
bool parseNcsaLine(std::string_view line, Request& r, std::string& reason);

// Appends the request as one line ending in "\n". `zone` is the offset written ("+0900").
// An empty or "-" user, status or byte count is written "-", a query only when it is
// not "-", and HTTP/1.0 stands for a missing protocol.
void appendNcsaLine(std::string& out, const Request& r, std::string_view zone);

// "Jan" for 1 ... "Dec" for 12.
const char* monthName(int month);

}  // namespace logformats
