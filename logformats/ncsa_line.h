#pragma once
// The NCSA common log format, one request a line:
//   client - user [dd/Mon/yyyy:HH:MM:SS +HHMM] "METHOD url[?query] PROTOCOL" status bytes
// Lines with more after the byte count (the combined form's referrer and agent) read too.
// Inside the quoted request a quote is written \" and a backslash \\; the status and the
// byte count are whole numbers or "-".

#include "logformats/request.h"

#include <string>
#include <string_view>

namespace logformats {

// Reads a line; false with `reason` set when it is not a request of the format. The
// request's fields may point into r.unescaped.
bool parseNcsaLine(std::string_view line, Request& r, std::string& reason);

// Appends the request as one line ending in "\n". `zone` is the offset written ("+0900").
// An empty or "-" user, status or byte count is written "-", a query only when it is
// not "-", and HTTP/1.0 stands for a missing protocol; quotes and backslashes in the
// request are escaped.
void appendNcsaLine(std::string& out, const Request& r, std::string_view zone);

// Whether a status or byte count reads as the import reads numbers: empty, "-" or a
// whole number.
bool numberOrDash(std::string_view text);

// "Jan" for 1 ... "Dec" for 12.
const char* monthName(int month);

}  // namespace logformats
