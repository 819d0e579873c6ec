#pragma once
// Turns the lines of one log file into the fifteen fields of a row, whatever the file's
// format: the server's comma-separated lines as they are, W3C extended and NCSA lines
// through their own readers. W3C times are UTC and move into the analyzer's zone; NCSA
// times keep the server's wall-clock time as logged.

#include "analyzer/store/log_parser.h"
#include "logformats/log_kind.h"
#include "logformats/request.h"
#include "logformats/text_encoding.h"
#include "logformats/utc_to_local.h"
#include "logformats/w3c_line.h"

#include <QTimeZone>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class LineDecoder {
 public:
  enum Outcome { Take, Drop, Bad };

  LineDecoder(logformats::LogKind kind, const UrlFilter& filter, const QTimeZone& zone);

  // One trimmed, non-empty line. Take: `item` holds the row's fields. Drop: a directive,
  // or a target the URL filter excludes. Bad: `reason` says why the line is no request.
  Outcome decode(std::string_view line, LogItem& item, std::string& reason);
  // Whether a line's texts are UTF-8 (`ascii`: the line is plain ASCII). Only W3C and NCSA
  // lines may be; the server's own format is always in the code page.
  bool isUtf8(std::string_view line, bool ascii) const {
    return !ascii && kind_ != logformats::LogKind::Iis && kind_ != logformats::LogKind::Unknown &&
           logformats::isValidUtf8(line);
  }

 private:
  Outcome filtered(const LogItem& item) const;

  logformats::LogKind kind_;
  const UrlFilter& filter_;
  logformats::W3cLayout layout_;
  std::vector<std::string_view> values_;
  logformats::Request request_;
  logformats::UtcToLocal toLocal_;
  bool firstLine_ = true;
};

// The zone W3C times are shown in: the IANA name set in the preferences, or the
// machine's own zone when it is empty or unknown.
QTimeZone AnalyzerZone(const QString& zoneName);

}  // namespace store
