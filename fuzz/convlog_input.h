#pragma once
// convlog's input parsing: its command line, then every line of a log converted as that
// command line asks, with client addresses replaced by names, and the whole file
// converted on disk. NCSA lines that convlog writes must read back as NCSA requests.
//
// Input: the first line is the command line (arguments separated by blanks), the rest is
// the log file.

#include "fuzz/fuzz_check.h"
#include "convlog/file_convert.h"
#include "convlog/file_pattern.h"
#include "convlog/line_convert.h"
#include "convlog/name_lookup.h"
#include "convlog/options.h"
#include "convlog/output_name.h"
#include "logformats/ncsa_line.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {
namespace convlog_detail {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

const std::string& scratchFolder() {
  static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz_convlog-XXXXXX"));
  static const std::string path = dir.path().toStdString();
  return path;
}

}  // namespace convlog_detail

using namespace convlog_detail;

inline int ConvlogInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = all.find('\n');
  const std::string_view commandLine = all.substr(0, nl);
  const std::string_view log = nl == std::string_view::npos ? std::string_view() : all.substr(nl + 1);

  std::vector<std::string> args;
  for (std::size_t at = 0; at < commandLine.size();) {
    const std::size_t end = std::min(commandLine.find(' ', at), commandLine.size());
    if (end > at) args.emplace_back(commandLine.substr(at, end - at));
    at = end + 1;
  }
  const convlog::Command cmd = convlog::parseCommandLine(args);
  if (cmd.kind != convlog::Command::Run) return 0;
  convlog::Options o = cmd.options;
  for (const std::string& f : o.files) {
    convlog::outputName(o, f);
    convlog::matchesPattern(f, "ex261201.log");
  }

  // Names for the numeric addresses, as the lookup would give them.
  const std::vector<std::string_view> lines = splitLines(log);
  convlog::LineConverter scan(o, "+0900");
  convlog::NameMap names;
  for (std::string_view line : lines) {
    const std::string_view client = scan.clientOf(line);
    if (!client.empty() && convlog::isNumericAddress(client))
      names.emplace(std::string(client), "host" + std::to_string(names.size()) + ".example.jp");
  }

  convlog::LineConverter conv(o, "+0900");
  std::string out, reason;
  for (std::string_view line : lines) {
    out.clear();
    if (conv.convert(line, o.lookup ? &names : nullptr, out, reason) != convlog::LineConverter::Written) continue;
    FUZZ_CHECK(!out.empty() && out.back() == '\n');
    if (o.output == convlog::OutputFormat::Ncsa) {
      logformats::Request r;
      std::string why;
      if (!logformats::parseNcsaLine(std::string_view(out).substr(0, out.size() - 1), r, why)) {
        std::fprintf(stderr, "written line does not read back (%s): %s", why.c_str(), out.c_str());
        FUZZ_FAIL("a written NCSA line reads back");
      }
    }
  }

  // The whole file, read from disk and written beside it.
  const std::string input = scratchFolder() + "/in.log", output = scratchFolder() + "/out.log";
  FILE* f = std::fopen(input.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  std::fwrite(log.data(), 1, log.size(), f);
  std::fclose(f);
  convlog::FileConverter file(o, nullptr, [](const std::string&) {}, "+0900");
  file.convert(input, output);
  return 0;
}

}  // namespace fuzz
