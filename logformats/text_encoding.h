#pragma once
// The two encodings log lines come in: the Japanese Windows code page of the server's own
// format, and UTF-8, which W3C extended logs of newer servers use (sometimes behind a
// byte order mark).

#include <string_view>

namespace logformats {

// Drops a UTF-8 byte order mark from the front of `line`.
inline std::string_view withoutBom(std::string_view line) {
  return line.starts_with("\xEF\xBB\xBF") ? line.substr(3) : line;
}

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF). Code-page text with its double-byte characters almost never is.
bool isValidUtf8(std::string_view bytes);

}  // namespace logformats
