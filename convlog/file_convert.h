#pragma once
// Converts one file: reads it line by line, writes the converted lines beside the output
// name and puts the new file in place only once it is complete, and only when it holds a
// request. Lines that do not convert are reported through the error sink as
// "file:line: reason" and left out.

#include "convlog/line_convert.h"
#include "convlog/name_lookup.h"
#include "convlog/options.h"

#include <QIODevice>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace convlog {

using ErrorSink = std::function<void(const std::string&)>;

struct FileReport {
  std::int64_t written = 0;   // lines written (requests, and directives passed on)
  std::int64_t requests = 0;  // of which requests
  std::int64_t bad = 0;       // lines left out
  bool failed = false;        // the file could not be read or written: no output
  bool noOutput = false;      // no request converted, so no file written
};

class FileConverter {
 public:
  // `lookup` is null when addresses stay as they are.
  FileConverter(const Options& o, NameLookup* lookup, ErrorSink errors, std::string localZone);

  FileReport convert(const std::string& input, const std::string& output);

  // Lines longer than this are left out unread (1 MiB unless set). The read buffer is
  // sized by it, so a small input read in memory can do with a small one.
  void setMaxLine(std::size_t bytes) { maxLine_ = bytes; }

  // The same conversion between devices: `device` is opened for reading unless it is
  // open, `output` must be open for writing; `input` and `outputName` name them in
  // messages. Whether output that holds no request is kept is the caller's choice.
  FileReport convert(std::unique_ptr<QIODevice> device, const std::string& input, QIODevice& output,
                     const std::string& outputName);

 private:
  const Options& o_;
  NameLookup* lookup_;
  ErrorSink errors_;
  std::string localZone_;
  std::size_t maxLine_ = std::size_t(1) << 20;
};

// Whether the two names lead to one file (links followed); false when either is missing.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace convlog
