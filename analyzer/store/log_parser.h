#pragma once
// Log files in the server's comma-separated log format: the file check, splitting one
// line into its fifteen fields, the URL filter and the values of one row of WWW.
//
// Lines are handled as raw code-page-932 bytes: "," " " "-" never occur inside a
// double-byte character, so splitting needs no conversion, and only fields holding
// bytes above 0x7F are ever decoded.

#include "analyzer/store/session.h"
#include "platform/ui/run_failure.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// Number of commas in the file's test line when 14 or more; 0 skip the file (answered
// No); -1 stop the run (answered Yes). A file without a test line (empty, or a single
// line) or one that cannot be read throws LogFileError.
int ChkLogFile(const QString& path);

struct LogFileError {
  QString description;
  ErrorCode code;
};

// Rebuilds session.notExtList from the filter mode and the two extension lists.
void GetNotExtList(Session& session);
// The list for a mode and the two settings; `current` is kept for an unknown mode.
QStringList NotExtList(int mode, const QString& typ, const QString& hpc, const QStringList& current);
// Whether a line with this target URL is dropped.
bool ChkNotExt(int mode, const QStringList& list, const QString& url);

// The text cut to at most n bytes of its code-page form, trailing blanks removed.
QString CutBytes(const QString& text, int n);
// The stored text of the service status field ("200" -> "200(正常)").
QString StatusText(const QString& code);

namespace store {

// One line split into its fields, pointing into the line (and into `params` for the
// parameters field, which is rewritten).
struct LogItem {
  std::array<std::string_view, 15> field;
  std::string params;  // scratch, reused from line to line
  void clear() {
    field.fill(std::string_view());
  }
};

// The URL filter prepared for byte-level matching.
class UrlFilter {
 public:
  UrlFilter() = default;
  UrlFilter(int mode, const QStringList& list);
  // Whether the line is dropped (ChkNotExt on the raw URL bytes).
  bool drops(std::string_view url) const;
  int mode() const { return mode_; }

 private:
  int mode_ = 0;
  QStringList list_;
  std::vector<std::string> upperAscii_;  // entries upper-cased, when all are ASCII
  bool allAscii_ = true;
};

// Splits one trimmed line (GetWebItem): false when the filter drops the line.
bool GetWebItem(std::string_view line, const UrlFilter& filter, LogItem& item);

// Trims blanks (spaces and tabs) from both ends.
std::string_view trimBlanks(std::string_view s);

// "m/d/yy" or "m/d/yyyy" (also "yyyy-mm-dd" and "yyyy/mm/dd") plus "h:mm[:ss]" into
// "yyyy-mm-dd hh:mm:ss"; false when either does not convert. Two-digit years 00-29 are
// 2000-2029, 30-99 are 1930-1999.
bool convertDateTime(std::string_view date, std::string_view time, char out[19]);
// A whole 64-bit integer with an optional sign; false when it does not convert.
bool convertNumber(std::string_view text, std::int64_t& out);
// The label of a status code ("正常" for 200) as UTF-8, or nullptr when it has none.
const char* statusLabel(std::string_view code);
// Cuts code-page bytes to at most n bytes, never splitting a double-byte character, and
// drops trailing blanks.
std::string_view cutBytes(std::string_view cp932, int n);

}  // namespace store
