#pragma once
// Log files in the server's comma-separated log format: the file check, splitting one
// line into its fifteen fields, the URL filter and the values of one row of WWW.
//
// The lines themselves are split by logformats/iis_line.h; only fields holding bytes
// above 0x7F are ever decoded here.

#include "analyzer/store/session.h"
#include "logformats/iis_line.h"
#include "logformats/log_kind.h"
#include "platform/ui/run_failure.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SettingsStore;

// Positive when the file is taken: the number of commas in its test line (14 or more)
// for the server's comma-separated format, 1 for a W3C extended or NCSA file, whose kind
// goes to `kind`. For any other file it asks: 0 skip the file (answered No); -1 stop the
// run (answered Yes). A file without a test line (empty, or a single line that is no
// NCSA request) or one that cannot be read throws LogFileError.
int ChkLogFile(const QString& path, logformats::LogKind* kind = nullptr);
// The same check of a file already open as `device` (read from where it stands);
// `path` only names it in messages.
int ChkLogFile(const QString& path, std::unique_ptr<QIODevice> device, logformats::LogKind* kind = nullptr);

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

using logformats::LogItem;
using logformats::trimBlanks;
using logformats::convertDateTime;
using logformats::convertNumber;
using logformats::statusLabel;
using logformats::cutBytes;

// The URL filter prepared for byte-level matching.
class UrlFilter {
 public:
  UrlFilter() = default;
  UrlFilter(int mode, const QStringList& list);
  // Whether the line is dropped (ChkNotExt on the raw URL bytes).
  bool drops(std::string_view url) const;
  // Whether a line with this target stays: always when the filter is off.
  bool keeps(std::string_view url) const { return mode_ == 0 || !drops(url); }
  int mode() const { return mode_; }

 private:
  int mode_ = 0;
  QStringList list_;
  std::vector<std::string> upperAscii_;  // entries upper-cased, when all are ASCII
  bool allAscii_ = true;
};

// Splits one trimmed line (GetWebItem): false when the filter drops the line.
bool GetWebItem(std::string_view line, const UrlFilter& filter, LogItem& item);

}  // namespace store
