#pragma once
// Which of the log formats the import reads a file is in, told from its first lines.

#include <string_view>

namespace logformats {

enum class LogKind { Unknown, Iis, W3c, NcsaCommon, NcsaCombined };

// A directive line of the W3C extended format ("#Software:", "#Version:", "#Date:",
// "#Fields:", "#Remark:", "#Start-Date:", "#End-Date:").
bool isW3cDirective(std::string_view line);

// `firstLine` is the file's first line, `testLine` the next line that is not blank ("" when
// the file has none). W3C files begin with a directive. Otherwise a test line that reads
// as an NCSA request (bracketed time stamp, quoted request) makes an NCSA file, however
// many commas its query holds; one of fourteen commas or more whose date and time read
// makes the server's comma-separated format (the first line may be a heading); then a
// first line that is an NCSA request; then, as a last resort, the comma count alone.
LogKind recogniseLog(std::string_view firstLine, std::string_view testLine);

// "IIS", "W3C", "NCSA", "NCSA combined": for messages and the command line's report.
const char* logKindName(LogKind kind);

}  // namespace logformats
