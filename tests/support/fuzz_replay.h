#pragma once
// Replays the inputs kept for a fuzz program of fuzz/ through the same check it runs:
// its seeds, and every input that once found a fault (tests/data/fuzz-regressions/NAME/).
// Include this before the fuzz/*_input.h header: a failed check then throws instead of
// aborting the test program.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#define FUZZ_FAIL(what) throw std::runtime_error(what)

namespace fuzz_replay {

// (file name, bytes) of every kept input of the program `name` ("fuzz_csv").
inline std::vector<std::pair<QString, QByteArray>> inputs(const QString& name) {
  std::vector<std::pair<QString, QByteArray>> out;
  const QString data = QStringLiteral(TAVRIN_TEST_DATA);
  for (const QString& folder : {data + QStringLiteral("/fuzz-regressions/") + name,
                                data + QStringLiteral("/../../fuzz/seeds/") + name}) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(file));
      if (f.open(QIODevice::ReadOnly)) out.emplace_back(dir.filePath(file), f.readAll());
    }
  }
  return out;
}

}  // namespace fuzz_replay

// Runs `check` (a fuzz/*_input.h entry) on every kept input of `name`; a fault names the file.
#define REPLAY_FUZZ_INPUTS(name, check)                                                              \
  do {                                                                                               \
    const auto kept = fuzz_replay::inputs(QStringLiteral(name));                                     \
    ASSERT_FALSE(kept.empty()) << "no seeds for " << name;                                           \
    for (const auto& [path, bytes] : kept)                                                           \
      EXPECT_NO_THROW(check(reinterpret_cast<const std::uint8_t*>(bytes.constData()),                \
                            std::size_t(bytes.size())))                                              \
          << path.toStdString();                                                                     \
  } while (0)
