#include "logformats/iis_line.h"

#include "logformats/request.h"

#include <algorithm>
#include <cstring>

namespace logformats {
namespace {

constexpr bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Replaces every `find` (two bytes) by `repl`, left to right, into `out`.
void replacePairs(std::string_view in, const char find[2], std::string_view repl, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    if (i + 1 < in.size() && in[i] == find[0] && in[i + 1] == find[1]) {
      out.append(repl);
      i += 2;
    } else {
      out.push_back(in[i++]);
    }
  }
}

bool readUint(std::string_view s, std::size_t& i, int maxDigits, int& value, int& digits) {
  value = 0;
  digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < maxDigits) {
    value = value * 10 + (s[i] - '0');
    ++i;
    ++digits;
  }
  return digits > 0;
}


void put2(char* p, int v) {
  p[0] = char('0' + v / 10);
  p[1] = char('0' + v % 10);
}

struct StatusEntry {
  const char* code;
  const char* text;  // the whole stored text, UTF-8
};

const StatusEntry kStatusTable[] = {
    {"100", "100(継続：要求の一部しか受信されてないので再送の必要有)"},
    {"101", "101(ﾌﾟﾛﾄｺﾙの切替)"},
    {"200", "200(正常)"},
    {"201", "201(作成)"},
    {"202", "202(要求の受理)"},
    {"203", "203(非公式の情報)"},
    {"204", "204(ｺﾝﾃﾝﾂ無)"},
    {"205", "205(ｺﾝﾃﾝﾂのﾘｾｯﾄ)"},
    {"206", "206(部分ｺﾝﾃﾝﾂ)"},
    {"300", "300(複数のﾛｹｰｼｮﾝ)"},
    {"301", "301(永久に削除)"},
    {"302", "302(一時的に削除)"},
    {"303", "303(他のURL)"},
    {"304", "304(変更無)"},
    {"305", "305(ﾌﾟﾛｷｼｻｰﾊﾞの使用)"},
    {"400", "400(誤った要求)"},
    {"401", "401(権限無)"},
    {"402", "402(支払い請求)"},
    {"403", "403(ｱｸｾｽ禁止)"},
    {"404", "404(存在しないﾘｿｰｽ)"},
    {"405", "405(使用不能なﾒｿｯﾄﾞ)"},
    {"406", "406(有効なﾀｲﾌﾟ無)"},
    {"407", "407(ﾌﾟﾛｷｼによる認証請求)"},
    {"408", "408(要求のﾀｲﾑｱｳﾄ)"},
    {"409", "409(競合)"},
    {"410", "410(利用不能)"},
    {"411", "411(ｺﾝﾃﾝﾂ長が必要)"},
    {"500", "500(内部ｴﾗｰ)"},
    {"501", "501(対応不能)"},
    {"502", "502(誤ったｹﾞｰﾄｳｪｲ)"},
    {"503", "503(利用不能なｻｰﾋﾞｽ)"},
    {"504", "504(ｹﾞｰﾄｳｪｲのﾀｲﾑｱｳﾄ)"},
};

}  // namespace


void splitIisLine(std::string_view line, LogItem& item) {
  item.clear();
  // One pass over the bytes: most fields are a few bytes long, shorter than a library
  // search is worth.
  const char* p = line.data();
  const char* const end = p + line.size();
  for (int i = 0; i < 14; ++i) {
    const char* c = p;
    while (c != end && *c != ',') ++c;
    item.field[std::size_t(i)] = trimBlanks(std::string_view(p, std::size_t(c - p)));
    if (c == end) return;
    p = c + 1;
  }
  // Parameters run to the end of the line; the line's closing comma and empty pieces
  // are dropped.
  std::string_view piece = trimBlanks(std::string_view(p, std::size_t(end - p)));
  const bool pairs = piece.find(",,") != std::string_view::npos;
  const bool dashes = piece.find("-,") != std::string_view::npos;
  if (pairs || dashes) {
    std::string tmp;
    replacePairs(piece, ",,", "", tmp);
    replacePairs(tmp, "-,", "-", item.params);
    piece = item.params;
  }
  if (!piece.empty() && piece.back() == ',') piece.remove_suffix(1);
  item.field[14] = piece;
}

bool validDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  int last = days[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) last = 29;
  return d <= last;
}

namespace {

// The dates the import takes: m/d/yy, m/d/yyyy, yyyy-mm-dd, yyyy/mm/dd.
bool readImportDate(std::string_view date, int& y, int& m, int& d) {
  int digits = 0, a = 0;
  std::size_t i = 0;
  date = trimBlanks(date);
  if (!readUint(date, i, 4, a, digits) || i >= date.size()) return false;
  const char sep = date[i];
  if (digits == 4 && (sep == '-' || sep == '/')) {
    // year first
    y = a;
    ++i;
    if (!readUint(date, i, 2, m, digits) || i >= date.size() || date[i] != sep) return false;
    ++i;
    if (!readUint(date, i, 2, d, digits) || i != date.size()) return false;
  } else {
    if (digits > 2 || sep != '/') return false;
    m = a;
    ++i;
    if (!readUint(date, i, 2, d, digits) || i >= date.size() || date[i] != '/') return false;
    ++i;
    if (!readUint(date, i, 4, y, digits) || i != date.size() || digits == 3) return false;
    if (digits <= 2) y += y < 30 ? 2000 : 1900;
  }
  return validDate(y, m, d);
}

}  // namespace

bool convertDateTime(std::string_view date, std::string_view time, char out[19]) {
  int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
  if (!readImportDate(date, y, m, d) || !readTime(time, hh, mm, ss)) return false;
  out[0] = char('0' + y / 1000);
  out[1] = char('0' + y / 100 % 10);
  put2(out + 2, y % 100);
  out[4] = '-';
  put2(out + 5, m);
  out[7] = '-';
  put2(out + 8, d);
  out[10] = ' ';
  put2(out + 11, hh);
  out[13] = ':';
  put2(out + 14, mm);
  out[16] = ':';
  put2(out + 17, ss);
  return true;
}

bool convertNumber(std::string_view text, std::int64_t& out) {
  text = trimBlanks(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::uint64_t v = 0;
  const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    const unsigned digit = unsigned(c - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  out = negative ? std::int64_t(0 - v) : std::int64_t(v);
  return true;
}

const char* statusLabel(std::string_view code) {
  if (code.size() != 3) return nullptr;
  for (const StatusEntry& e : kStatusTable)
    if (std::memcmp(e.code, code.data(), 3) == 0) return e.text;
  return nullptr;
}

std::string_view cutBytes(std::string_view s, int n) {
  if (n < 0) n = 0;
  if (s.size() > std::size_t(n)) {
    std::size_t i = 0;
    while (i < std::size_t(n)) {
      const std::size_t w = isLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
      if (i + w > std::size_t(n)) break;
      i += w;
    }
    s = s.substr(0, i);
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool readTime(std::string_view time, int& hh, int& mm, int& ss) {
  time = trimBlanks(time);
  int digits = 0;
  std::size_t i = 0;
  hh = mm = ss = 0;
  if (!readUint(time, i, 2, hh, digits) || i >= time.size() || time[i] != ':') return false;
  ++i;
  if (!readUint(time, i, 2, mm, digits)) return false;
  if (i < time.size()) {
    if (time[i] != ':') return false;
    ++i;
    if (!readUint(time, i, 2, ss, digits) || i != time.size()) return false;
  }
  return hh <= 23 && mm <= 59 && ss <= 59;
}

namespace {

struct DatePart {
  int value = 0;
  int digits = 0;
};

int widenYear(const DatePart& p) { return p.digits <= 2 ? p.value + (p.value < 30 ? 2000 : 1900) : p.value; }

// The three parts read in one order; false when that order cannot hold them.
bool tryOrder(const DatePart (&p)[3], DateOrder order, int& y, int& m, int& d) {
  int iy = 2, im = 0, id = 1;
  if (order == DateOrder::YearMonthDay) iy = 0, im = 1, id = 2;
  if (order == DateOrder::DayMonthYear) iy = 2, im = 1, id = 0;
  for (int i = 0; i < 3; ++i)
    if (i != iy && p[i].digits > 2) return false;
  if (p[iy].digits == 3) return false;
  y = widenYear(p[iy]);
  m = p[im].value;
  d = p[id].value;
  return validDate(y, m, d);
}

}  // namespace

bool readDate(std::string_view date, DateOrder order, int& y, int& m, int& d) {
  if (order == DateOrder::Default) return readImportDate(date, y, m, d);
  date = trimBlanks(date);
  DatePart p[3];
  std::size_t i = 0;
  char sep = 0;
  for (int k = 0; k < 3; ++k) {
    if (!readUint(date, i, 4, p[k].value, p[k].digits)) return false;
    if (k < 2) {
      if (i >= date.size()) return false;
      const char c = date[i];
      if (c != '/' && c != '-' && c != '.') return false;
      if (k == 0) sep = c;
      else if (c != sep) return false;
      ++i;
    }
  }
  if (i != date.size()) return false;
  if (tryOrder(p, order, y, m, d)) return true;
  for (DateOrder o : {DateOrder::MonthDayYear, DateOrder::YearMonthDay, DateOrder::DayMonthYear})
    if (o != order && tryOrder(p, o, y, m, d)) return true;
  return false;
}

}  // namespace logformats

namespace logformats {

void requestToItem(const Request& r, LogItem& item) {
  const auto text = [](std::string_view v) { return v.empty() ? std::string_view("-") : v; };
  const auto number = [](std::string_view v) { return v.empty() || v == "-" ? std::string_view("0") : v; };
  char* s = item.stamp;
  const auto put = [&s](int v, int digits) {
    for (int i = digits - 1; i >= 0; --i, v /= 10) s[i] = char('0' + v % 10);
    s += digits;
  };
  put(r.year, 4), *s++ = '-', put(r.month, 2), *s++ = '-', put(r.day, 2);
  put(r.hour, 2), *s++ = ':', put(r.minute, 2), *s++ = ':', put(r.second, 2);
  item.field[kClient] = text(r.client);
  item.field[kUser] = text(r.user);
  item.field[kDate] = std::string_view(item.stamp, 10);
  item.field[kTime] = std::string_view(item.stamp + 10, 8);
  item.field[kService] = text(r.site);
  item.field[kServerName] = text(r.computer);
  item.field[kServerIp] = text(r.serverIp);
  item.field[kTimeTaken] = number(r.timeTaken);
  item.field[kBytesReceived] = number(r.bytesReceived);
  item.field[kBytesSent] = number(r.bytesSent);
  item.field[kStatus] = text(r.status);
  item.field[kWin32Status] = text(r.win32Status);
  item.field[kMethod] = text(r.method);
  item.field[kUrl] = text(r.url);
  item.field[kParams] = text(r.query);
}

}  // namespace logformats
