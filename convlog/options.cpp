#include "convlog/options.h"

#include <algorithm>
#include <cctype>

namespace convlog {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "m:N" after -n or -d: the size of the name cache.
bool readCacheSize(const std::string& rest, int& n) {
  if (rest.size() < 3 || rest[0] != 'm' || rest[1] != ':') return false;
  long v = 0;
  for (std::size_t i = 2; i < rest.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
    v = v * 10 + (rest[i] - '0');
    if (v > 10000000) return false;
  }
  n = int(v);
  return true;
}

Command usage(std::string text) {
  Command c;
  c.kind = Command::UsageError;
  c.error = std::move(text);
  return c;
}

}  // namespace

bool parseZone(const std::string& text, int& minutes) {
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return false;
  for (std::size_t i = 1; i < 5; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  const int h = (text[1] - '0') * 10 + (text[2] - '0');
  const int m = (text[3] - '0') * 10 + (text[4] - '0');
  if (h > 14 || m > 59) return false;
  minutes = (h * 60 + m) * (text[0] == '-' ? -1 : 1);
  return true;
}

Command parseCommandLine(const std::vector<std::string>& args) {
  Command cmd;
  Options& o = cmd.options;
  bool inputGiven = false, outputGiven = false, outDirGiven = false;
  bool oldN = false, oldD = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& raw = args[i];
    const std::string a = lower(raw);
    if (a == "--help" || a == "-h" || a == "-?" || a == "/?") {
      cmd.kind = Command::Help;
      return cmd;
    }
    if (a == "--version") {
      cmd.kind = Command::Version;
      return cmd;
    }
    if (raw.empty() || raw[0] != '-' || raw == "-") {
      o.files.push_back(raw);
      continue;
    }
    if (a == "-ii" || a == "-in" || a == "-ie") {
      const InputFormat f = a == "-ii" ? InputFormat::Iis : a == "-in" ? InputFormat::Ncsa : InputFormat::W3c;
      if (inputGiven && f != o.input) return usage("only one of -ii, -in and -ie may be given");
      o.input = f;
      inputGiven = true;
    } else if (a == "-t") {
      if (i + 1 >= args.size()) return usage("-t needs a format: ncsa, ncsa:+HHMM, emwac or none");
      const std::string t = lower(args[++i]);
      if (outputGiven) return usage("-t may be given only once");
      outputGiven = true;
      if (t == "ncsa") {
        o.output = OutputFormat::Ncsa;
      } else if (t.starts_with("ncsa:")) {
        o.output = OutputFormat::Ncsa;
        o.zoneText = t.substr(5);
        if (!parseZone(o.zoneText, o.zoneMinutes))
          return usage("the offset after ncsa: must be a sign and four digits, such as +0900: " + args[i]);
      } else if (t == "emwac") {
        o.output = OutputFormat::Emwac;
      } else if (t == "none") {
        o.output = OutputFormat::None;
      } else {
        return usage("unknown output format after -t: " + args[i]);
      }
    } else if (a == "-o") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return usage("-o needs an output folder");
      if (outDirGiven) return usage("-o may be given only once");
      o.outDir = args[++i];
      outDirGiven = true;
    } else if (a == "-l0" || a == "-l1" || a == "-l2") {
      const NameDateOrder d = a == "-l0"   ? NameDateOrder::YearMonthDay
                              : a == "-l1" ? NameDateOrder::MonthDayYear
                                           : NameDateOrder::DayMonthYear;
      if (o.nameDateOrderGiven && d != o.nameDateOrder) return usage("only one of -l0, -l1 and -l2 may be given");
      o.nameDateOrder = d;
      o.nameDateOrderGiven = true;
    } else if (a == "-d" || a == "-n" || a.starts_with("-dm") || a.starts_with("-nm")) {
      if (a.size() > 2 && !readCacheSize(a.substr(2), o.cacheSize))
        return usage("the name cache size must be written " + a.substr(0, 2) + "m:N with a whole number N: " + raw);
      (a[1] == 'n' ? oldN : oldD) = true;
      o.lookup = true;
    } else {
      return usage("unknown option: " + raw);
    }
  }
  o.newGeneration = inputGiven;
  if (!inputGiven) {
    // The older option set names the input format by the lookup option.
    if (oldN && oldD) return usage("-n (IIS input) and -d (NCSA input) cannot be given together without -ii, -in or -ie");
    if (oldD) o.input = InputFormat::Ncsa;
  }
  if (o.files.empty()) return usage("no log file named");
  return cmd;
}

}  // namespace convlog
