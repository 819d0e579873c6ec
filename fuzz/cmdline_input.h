#pragma once
// GetCmdL and SplitPath on arbitrary text. The first byte picks the delimiter code and
// the path mode; the rest is the text, read as UTF-8.

#include "fuzz/fuzz_check.h"
#include "common/text_utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline int CmdLineInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const int codes[] = {0, 1, 2, -1, -2, 44, 59, 124, 34, 47};
  const int code = codes[data[0] % 10];
  const int mode = (data[0] >> 4) % 4;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

  const QStringList pieces = GetCmdL(text, code);
  FUZZ_CHECK(pieces.size() <= kMaxCmdPieces);
  for (const QString& p : pieces)
    FUZZ_CHECK(!p.isEmpty());

  const QString part = SplitPath(text, mode);
  FUZZ_CHECK(part.size() <= text.size() + 1);
  // The folder part and the name put together give the path back.
  FUZZ_CHECK(!text.contains(u'/') || SplitPath(text, 0) + SplitPath(text, 1) == text);
  return 0;
}

}  // namespace fuzz
