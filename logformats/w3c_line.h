#pragma once
// The W3C extended log format: directive lines beginning with "#", and request lines of
// blank-separated values in the order that the last "#Fields:" line names. A file may
// name new fields at any point; times are UTC.

#include "logformats/request.h"

#include <string>
#include <string_view>
#include <vector>

namespace logformats {

class W3cLayout {
 public:
  W3cLayout() { for (int& i : index_) i = -1; }
  // Takes in a directive line ("#Fields: ...", "#Date: ..."); others change nothing.
  void directive(std::string_view line);
  bool hasFields() const { return count_ > 0; }
  int fieldCount() const { return count_; }
  int clientIndex() const { return index_[kCIp]; }

  // Splits a request line into its values (at most 64); false with `reason` set when the
  // line does not match the fields named or its date and time do not convert.
  bool parse(std::string_view line, std::vector<std::string_view>& values, Request& r, std::string& reason) const;

 private:
  enum Known { kDate, kTime, kCIp, kUser, kMethod, kStem, kQuery, kStatus, kBytesSent, kBytesReceived, kTimeTaken,
               kVersion, kComputer, kSite, kServerIp, kWin32Status, kKnownCount };
  int index_[kKnownCount];
  int count_ = 0;
  std::string date_;  // from "#Date:", for files whose fields hold no date
};

// Splits at runs of blanks.
void splitBlanks(std::string_view line, std::vector<std::string_view>& out);

}  // namespace logformats
