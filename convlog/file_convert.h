#pragma once
// Converts one file: reads it line by line, writes the converted lines beside the output
// name and puts the new file in place only once it is complete. Lines that do not convert
// are reported through the error sink as "file:line: reason" and left out.

#include "convlog/line_convert.h"
#include "convlog/name_lookup.h"
#include "convlog/options.h"

#include <cstdint>
#include <functional>
#include <string>

namespace convlog {

using ErrorSink = std::function<void(const std::string&)>;

struct FileReport {
  std::int64_t written = 0;  // lines written
  std::int64_t bad = 0;      // lines left out
  bool failed = false;       // the file could not be read or written: no output
};

class FileConverter {
 public:
  // `lookup` is null when addresses stay as they are.
  FileConverter(const Options& o, NameLookup* lookup, ErrorSink errors, std::string localZone);

  FileReport convert(const std::string& input, const std::string& output);

 private:
  const Options& o_;
  NameLookup* lookup_;
  ErrorSink errors_;
  std::string localZone_;
};

}  // namespace convlog
