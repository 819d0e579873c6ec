#pragma once
// The name of the file that a conversion writes, from the name of the file it reads.
//
// A name of the form PPyymmdd.ext (letters, six digits, the rest) is renamed:
//   older option set:  -t ncsa -> NCSAyymmdd.ext    -t emwac -> HSyymmdd.ext
//                      -t none, IIS input -> NCyymmdd.ext, NCSA input -> NCSAmmddyy.ext
//   newer option set:  PPyymmdd.ext + ".ncsa" / ".emwac" (by -t) + ".dns" (with -d);
//                      the date part stays yymmdd with -l0, becomes mmddyy with -l1
//                      and ddmmyy with -l2.
// New letters follow the case of the old ones (in -> nc). Any other name keeps its stem
// and gains the suffixes of the newer set.

#include "convlog/options.h"

#include <string>
#include <string_view>

namespace convlog {

std::string outputName(const Options& o, std::string_view inputName);

}  // namespace convlog
