#pragma once
// convlog's input parsing: its command line, then every line of a log converted as that
// command line asks, with client addresses replaced by names, and the whole file
// converted in memory. Every NCSA line that convlog writes must read back as the request
// it was written from, field by field; every EMWAC line must keep its thirteen fields.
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
#include "logformats/iis_line.h"
#include "logformats/ncsa_line.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {
namespace convlog_detail {

inline std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// How the NCSA line writes an empty value.
inline std::string_view dash(std::string_view v) { return v.empty() ? std::string_view("-") : v; }

inline void fieldDiffers(const char* field, std::string_view wrote, std::string_view read, const std::string& line) {
  std::fprintf(stderr, "%s written \"%.*s\" reads back \"%.*s\": %s", field, int(wrote.size()), wrote.data(),
               int(read.size()), read.data(), line.c_str());
  FUZZ_FAIL("a written NCSA line reads back as the request it was written from");
}

// `line` (with its "\n") was written from `w` with the offset `zone`.
inline void checkNcsaReadsBack(const logformats::Request& w, std::string_view zone, const std::string& line) {
  logformats::Request r;
  std::string why;
  if (!logformats::parseNcsaLine(std::string_view(line).substr(0, line.size() - 1), r, why)) {
    std::fprintf(stderr, "written line does not read back (%s): %s", why.c_str(), line.c_str());
    FUZZ_FAIL("a written NCSA line reads back");
  }
  const auto same = [&](const char* field, std::string_view wrote, std::string_view read) {
    if (wrote != read) fieldDiffers(field, wrote, read, line);
  };
  same("client", dash(w.client), r.client);
  same("user", dash(w.user), dash(r.user));
  same("method", dash(w.method), r.method);
  // The target reads back split at its first "?" and without blanks at its end.
  std::string target(dash(w.url));
  if (!w.query.empty() && w.query != "-") target += "?" + std::string(w.query);
  const std::string_view t = logformats::trimBlanks(target);
  const std::size_t q = t.find('?');
  same("url", t.substr(0, q), r.url);
  same("query", q == std::string_view::npos ? std::string_view() : t.substr(q + 1), r.query);
  same("protocol", w.protocol.empty() || w.protocol == "-" ? std::string_view("HTTP/1.0") : w.protocol, r.protocol);
  same("status", dash(w.status), r.status);
  same("bytes", dash(w.bytesSent), r.bytesSent);
  same("offset", zone, r.zone);
  FUZZ_CHECK(r.year == w.year && r.month == w.month && r.day == w.day);
  FUZZ_CHECK(r.hour == w.hour && r.minute == w.minute && r.second == w.second);
}

inline void checkEmwacFields(const std::string& line) {
  std::size_t fields = 1;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] != ' ') continue;
    FUZZ_CHECK(i > 0 && line[i + 1] != ' ' && line[i + 1] != '\n');  // no empty field
    ++fields;
  }
  FUZZ_CHECK(fields == 13);
}

// Converts the lines one by one as `o` asks and checks each written line. Returns what
// the whole file should become, and counts requests and refused lines.
inline std::string convertLines(const convlog::Options& o, const std::vector<std::string_view>& lines,
                                const convlog::NameMap* names, std::int64_t& requests, std::int64_t& bad) {
  convlog::LineConverter conv(o, "+0900");
  std::string all, out, reason;
  for (std::string_view line : lines) {
    out.clear();
    const auto outcome = conv.convert(line, names, out, reason);
    if (outcome == convlog::LineConverter::Bad) ++bad;
    if (outcome != convlog::LineConverter::Written && outcome != convlog::LineConverter::Copied) continue;
    FUZZ_CHECK(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1);
    all += out;
    if (outcome == convlog::LineConverter::Copied) continue;
    ++requests;
    if (o.output == convlog::OutputFormat::Ncsa) checkNcsaReadsBack(conv.lastRequest(), conv.lastZone(), out);
    if (o.output == convlog::OutputFormat::Emwac) checkEmwacFields(out);
  }
  return all;
}

}  // namespace convlog_detail

inline int ConvlogInput(const std::uint8_t* data, std::size_t size) {
  using namespace convlog_detail;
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
  const convlog::Options& o = cmd.options;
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
  std::int64_t requests = 0, bad = 0;
  if (o.lookup) convertLines(o, lines, &names, requests, bad);

  // The whole file, in memory, gives what its lines give one by one.
  requests = bad = 0;
  const std::string expected = convertLines(o, lines, nullptr, requests, bad);
  auto in = std::make_unique<QBuffer>();
  in->setData(log.data(), qsizetype(log.size()));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  convlog::FileConverter file(o, nullptr, [](const std::string&) {}, "+0900");
  file.setMaxLine(log.size() + 1);  // no line is too long, and the read buffer stays small
  const convlog::FileReport rep = file.convert(std::move(in), "in.log", out, "out.log");
  if (!log.starts_with("\x1f\x8b")) {  // a compressed log is inflated first
    FUZZ_CHECK(!rep.failed);
    FUZZ_CHECK(rep.requests == requests && rep.bad == bad);
    FUZZ_CHECK(out.data().toStdString() == expected);
  }
  return 0;
}

}  // namespace fuzz
