#include "convlog/output_name.h"

#include <cctype>

namespace convlog {
namespace {

bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string suffixes(const Options& o) {
  std::string s;
  if (o.output == OutputFormat::Ncsa) s += ".ncsa";
  if (o.output == OutputFormat::Emwac) s += ".emwac";
  if (o.lookup) s += ".dns";
  return s;
}

std::string inCaseOf(std::string_view model, std::string letters) {
  bool allLower = !model.empty();
  for (char c : model)
    if (!std::islower(static_cast<unsigned char>(c))) allLower = false;
  if (allLower)
    for (char& c : letters) c = char(std::tolower(static_cast<unsigned char>(c)));
  return letters;
}

}  // namespace

std::string outputName(const Options& o, std::string_view name) {
  std::size_t p = 0;
  while (p < name.size() && isAlpha(name[p])) ++p;
  bool dated = p > 0 && p + 6 <= name.size();
  for (std::size_t i = p; dated && i < p + 6; ++i) dated = isDigit(name[i]);
  if (dated && p + 6 < name.size()) dated = name[p + 6] == '.';
  if (!dated) return std::string(name) + suffixes(o);

  const std::string_view prefix = name.substr(0, p);
  const std::string_view yymmdd = name.substr(p, 6);
  const std::string_view ext = name.substr(p + 6);
  const std::string mmddyy = std::string(yymmdd.substr(2, 4)) + std::string(yymmdd.substr(0, 2));
  if (o.newGeneration) {
    const std::string ddmmyy = std::string(yymmdd.substr(4, 2)) + std::string(yymmdd.substr(2, 2)) +
                               std::string(yymmdd.substr(0, 2));
    const std::string date = o.nameDateOrder == NameDateOrder::MonthDayYear   ? mmddyy
                             : o.nameDateOrder == NameDateOrder::DayMonthYear ? ddmmyy
                                                                              : std::string(yymmdd);
    return std::string(prefix) + date + std::string(ext) + suffixes(o);
  }
  switch (o.output) {
    case OutputFormat::Ncsa: return inCaseOf(prefix, "NCSA") + std::string(yymmdd) + std::string(ext);
    case OutputFormat::Emwac: return inCaseOf(prefix, "HS") + std::string(yymmdd) + std::string(ext);
    case OutputFormat::None:
      if (o.input == InputFormat::Ncsa) return inCaseOf(prefix, "NCSA") + mmddyy + std::string(ext);
      return inCaseOf(prefix, "NC") + std::string(yymmdd) + std::string(ext);
  }
  return std::string(name);
}

}  // namespace convlog
