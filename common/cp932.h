#pragma once
// The Japanese Windows code page (Windows-31J) used by log files and CSV files.
// Pure-ASCII text, which almost every log line is, takes a path without conversion.

#include <QByteArray>
#include <QString>
#include <string_view>

namespace cp932 {

// Whether the system's converter for the code page could be opened. Without it encode()
// and decode() pass text through as UTF-8, so a writer that promises the code page must
// refuse instead.
bool available();
// Tests take the converter away to see that refusal.
void pretendMissing(bool missing);

bool isAscii(std::string_view bytes);
QString decode(std::string_view bytes);
QByteArray encode(const QString& text);
// Byte length of `text` in the code page (characters it cannot hold count as one "?").
int byteLength(const QString& text);
// Cuts `text` to at most `maxBytes` bytes of its code-page form, never splitting a
// double-byte character, and removes trailing blanks.
QString cutBytes(const QString& text, int maxBytes);

}  // namespace cp932
