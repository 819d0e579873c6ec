#pragma once
// Our EMWAC server log form: one request a line, thirteen blank-separated fields
//   date time server client user method url query protocol status bytes-sent bytes-received time-taken
// date yyyy-mm-dd and time HH:MM:SS as the input gives them; "-" for an empty field;
// a blank inside a field is written "%20" so that every line keeps thirteen fields.

#include "logformats/request.h"

#include <string>

namespace logformats {

void appendEmwacLine(std::string& out, const Request& r);

}  // namespace logformats
