#pragma once
// The command line of convlog. Two generations of option sets are understood:
//   new: -ii|-in|-ie  -t ncsa[:+HHMM]|emwac|none  -d  -l0|-l1|-l2  -o DIR FILE...
//   old: no -i option; -n[m:N] reads the IIS format, -d[m:N] the NCSA format, and both
//        replace addresses by host names with a cache of N names.

#include <string>
#include <vector>

namespace convlog {

enum class InputFormat { Iis, Ncsa, W3c };
enum class OutputFormat { Ncsa, Emwac, None };
// How -l0, -l1, -l2 write the date of a dated output name. Dates inside the log are
// always read as the import reads them.
enum class NameDateOrder { YearMonthDay, MonthDayYear, DayMonthYear };

struct Options {
  InputFormat input = InputFormat::Iis;
  OutputFormat output = OutputFormat::Ncsa;
  bool newGeneration = false;  // an -i option was given
  bool lookup = false;
  int cacheSize = 20000;
  std::string zoneText;  // "+0900" as given after "ncsa:", empty when none
  int zoneMinutes = 0;   // the same in minutes east of UTC
  NameDateOrder nameDateOrder = NameDateOrder::YearMonthDay;
  bool nameDateOrderGiven = false;
  std::string outDir;  // empty: beside each input file
  std::vector<std::string> files;
};

struct Command {
  enum Kind { Run, Help, Version, UsageError };
  Kind kind = Run;
  Options options;
  std::string error;  // for UsageError
};

Command parseCommandLine(const std::vector<std::string>& args);

// "+0900" into 540; false when the text is not a sign and four digits of a real offset.
bool parseZone(const std::string& text, int& minutes);

}  // namespace convlog
