#include "platform/db/dialect.h"

#include "platform/db/engine.h"
#include "platform/db/wildcard.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace db::dialect {
namespace {

enum class T { Space, Word, Number, String, DqString, Bracket, Date, Punct };

struct Tok {
  T type;
  QString text;   // as written
  QString value;  // strings and names without their quotes; dates in stored form
  int pos = 0;    // offset in the source text
};

[[noreturn]] void fail(const QString& what) {
  throw DbError(QStringLiteral("クエリを解釈できません: ") + what);
}

bool isWordStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 0x80 && u != 0x3000);
}
bool isWordChar(QChar c) { return isWordStart(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

QString parseDateLiteral(const QString& body) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*(\d{1,4})[/-](\d{1,2})[/-](\d{1,4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  const auto m = re.match(body);
  if (!m.hasMatch()) fail(QStringLiteral("日付 #%1# が読めません").arg(body));
  int y, mo, d;
  if (m.captured(1).size() >= 3) {
    y = m.captured(1).toInt();
    mo = m.captured(2).toInt();
    d = m.captured(3).toInt();
  } else {  // month/day/year
    mo = m.captured(1).toInt();
    d = m.captured(2).toInt();
    y = m.captured(3).toInt();
  }
  const QDate date(y, mo, d);
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) fail(QStringLiteral("日付 #%1# は正しい日時ではありません").arg(body));
  return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

QVector<Tok> tokenize(const QString& s) {
  QVector<Tok> out;
  const int n = s.size();
  int i = 0;
  auto quoted = [&](QChar q, T type, const QString& unclosed) {
    const int start = i;
    QString value;
    ++i;
    for (;;) {
      if (i >= n) fail(unclosed);
      if (s[i] == q) {
        if (i + 1 < n && s[i + 1] == q) {
          value += q;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      value += s[i++];
    }
    out.push_back({type, s.mid(start, i - start), value, start});
  };
  while (i < n) {
    const QChar c = s[i];
    const int start = i;
    if (c.isSpace()) {
      while (i < n && s[i].isSpace()) ++i;
      out.push_back({T::Space, s.mid(start, i - start), {}, start});
    } else if (isWordStart(c)) {
      while (i < n && isWordChar(s[i])) ++i;
      out.push_back({T::Word, s.mid(start, i - start), {}, start});
    } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
      while (i < n && (isDigit(s[i]) || s[i] == u'.')) ++i;
      out.push_back({T::Number, s.mid(start, i - start), {}, start});
    } else if (c == u'\'') {
      quoted(c, T::String, QStringLiteral("文字列の引用符 ' が閉じていません"));
    } else if (c == u'"') {
      quoted(c, T::DqString, QStringLiteral("文字列の引用符 \" が閉じていません"));
    } else if (c == u'[') {
      // "]]" inside the brackets stands for one "]" of the name.
      QString value;
      ++i;
      for (;;) {
        const int close = s.indexOf(u']', i);
        if (close < 0) fail(QStringLiteral("名前の [ が閉じていません"));
        value += QStringView(s).mid(i, close - i);
        i = close + 1;
        if (i < n && s[i] == u']') {
          value += u']';
          ++i;
          continue;
        }
        break;
      }
      out.push_back({T::Bracket, s.mid(start, i - start), value, start});
    } else if (c == u'#') {
      const int close = s.indexOf(u'#', i + 1);
      if (close < 0) fail(QStringLiteral("日付の # が閉じていません"));
      i = close + 1;
      out.push_back({T::Date, s.mid(start, i - start), parseDateLiteral(s.mid(start + 1, close - start - 1)), start});
    } else {
      static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                          QStringLiteral("!="), QStringLiteral("||")};
      const QString two = s.mid(i, 2);
      i += twoChar.contains(two) ? 2 : 1;
      const QString p = s.mid(start, i - start);
      // Parameters have no place in query text: everything typed arrives as a literal.
      if (p == u"?" || p == u":" || p == u"@" || p == u"$")
        fail(QStringLiteral("使えない文字 %1 があります").arg(p));
      out.push_back({T::Punct, p, {}, start});
    }
  }
  return out;
}

bool isWord(const Tok& t, const char* w) {
  return t.type == T::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Tok& t, const char* p) { return t.type == T::Punct && t.text == QLatin1String(p); }

int nextSolid(const QVector<Tok>& t, int i, int end) {
  while (i < end && t[i].type == T::Space) ++i;
  return i;
}

// Index of the ")" that closes the "(" at `open`.
int matchParen(const QVector<Tok>& t, int open, int end) {
  int depth = 0;
  for (int i = open; i < end; ++i) {
    if (isPunct(t[i], "(")) ++depth;
    else if (isPunct(t[i], ")") && --depth == 0) return i;
  }
  fail(QStringLiteral("括弧 ( が閉じていません"));
}

struct Range {
  int begin, end;
};

// Splits [begin, end) at top-level commas.
QVector<Range> splitCommas(const QVector<Tok>& t, int begin, int end) {
  QVector<Range> out;
  int depth = 0, from = begin;
  for (int i = begin; i < end; ++i) {
    if (isPunct(t[i], "(")) ++depth;
    else if (isPunct(t[i], ")")) --depth;
    else if (depth == 0 && isPunct(t[i], ",")) {
      out.push_back({from, i});
      from = i + 1;
    }
  }
  out.push_back({from, end});
  return out;
}

// The single literal of an argument such as 'h' or "Short Date".
QString literalArg(const QVector<Tok>& t, Range r, const QString& function) {
  const int i = nextSolid(t, r.begin, r.end);
  if (i < r.end && (t[i].type == T::String || t[i].type == T::DqString) && nextSolid(t, i + 1, r.end) == r.end)
    return t[i].value;
  fail(QStringLiteral("%1 の書式は文字列で指定してください").arg(function));
}

QString sqlString(const QString& v) {
  QString out = v;
  out.replace(u'\'', QStringLiteral("''"));
  return u'\'' + out + u'\'';
}

QString quoteName(const QString& name) {
  QString out = name;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

QString intPart(const char* spec, const QString& x) {
  return QStringLiteral("CAST(strftime('%1',%2) AS INTEGER)").arg(QLatin1String(spec), x);
}
QString weekdayOf(const QString& x) { return u'(' + intPart("%w", x) + QStringLiteral("+1)"); }

QString formatSpec(const QString& pattern) {
  const QString p = pattern.trimmed().toLower();
  if (p == u"short date") return QStringLiteral("%Y/%m/%d");
  if (p == u"general date") return QStringLiteral("%Y/%m/%d %H:%M:%S");
  if (p == u"long time") return QStringLiteral("%H:%M:%S");
  if (p == u"short time") return QStringLiteral("%H:%M");
  QString out;
  bool afterHour = false;
  for (int i = 0; i < p.size();) {
    auto take = [&](const char* tok) {
      const QLatin1String l(tok);
      if (p.mid(i, l.size()) != l) return false;
      i += l.size();
      return true;
    };
    if (take("yyyy")) out += QStringLiteral("%Y");
    else if (take("mm")) out += afterHour ? QStringLiteral("%M") : QStringLiteral("%m");
    else if (take("dd")) out += QStringLiteral("%d");
    else if (take("hh")) { out += QStringLiteral("%H"); afterHour = true; continue; }
    else if (take("nn")) out += QStringLiteral("%M");
    else if (take("ss")) out += QStringLiteral("%S");
    else if (QStringLiteral("/-: .年月日時分秒").contains(p[i])) { out += p[i]; ++i; continue; }
    else fail(QStringLiteral("Format の書式 '%1' には対応していません").arg(pattern));
    afterHour = false;
  }
  return out;
}

QString render(const QVector<Tok>& t, int begin, int end);

QString callFunction(const QString& name, const QVector<Tok>& t, const QVector<Range>& args) {
  const QString f = name.toLower();
  auto arg = [&](int i) { return render(t, args[i].begin, args[i].end).trimmed(); };
  auto need = [&](int lo, int hi) {
    if (args.size() < lo || args.size() > hi) fail(QStringLiteral("%1 の引数の数が違います").arg(name));
  };
  if (f == u"datevalue") { need(1, 1); return QStringLiteral("date(") + arg(0) + u')'; }
  if (f == u"weekday") {
    need(1, 2);
    if (args.size() == 1) return weekdayOf(arg(0));
    return QStringLiteral("((%1+8-(%2))%7+1)").arg(intPart("%w", arg(0)), arg(1));
  }
  if (f == u"left") { need(2, 2); return QStringLiteral("substr(%1,1,%2)").arg(arg(0), arg(1)); }
  if (f == u"mid") {
    need(2, 3);
    if (args.size() == 2) return QStringLiteral("substr(%1,%2)").arg(arg(0), arg(1));
    return QStringLiteral("substr(%1,%2,%3)").arg(arg(0), arg(1), arg(2));
  }
  if (f == u"year") { need(1, 1); return intPart("%Y", arg(0)); }
  if (f == u"month") { need(1, 1); return intPart("%m", arg(0)); }
  if (f == u"day") { need(1, 1); return intPart("%d", arg(0)); }
  if (f == u"hour") { need(1, 1); return intPart("%H", arg(0)); }
  if (f == u"minute") { need(1, 1); return intPart("%M", arg(0)); }
  if (f == u"second") { need(1, 1); return intPart("%S", arg(0)); }
  if (f == u"datepart") {
    need(2, 2);
    const QString interval = literalArg(t, args[0], name).toLower();
    const QString x = arg(1);
    if (interval == u"yyyy") return intPart("%Y", x);
    if (interval == u"q") return u'(' + intPart("%m", x) + QStringLiteral("+2)/3");
    if (interval == u"m") return intPart("%m", x);
    if (interval == u"y") return intPart("%j", x);
    if (interval == u"d") return intPart("%d", x);
    if (interval == u"w") return weekdayOf(x);
    if (interval == u"h") return intPart("%H", x);
    if (interval == u"n") return intPart("%M", x);
    if (interval == u"s") return intPart("%S", x);
    fail(QStringLiteral("DatePart の単位 '%1' には対応していません").arg(interval));
  }
  if (f == u"format") {
    need(2, 2);
    return QStringLiteral("strftime(") + sqlString(formatSpec(literalArg(t, args[1], name))) + u',' + arg(0) + u')';
  }
  return {};
}

bool isTranslatedFunction(const QString& word) {
  static const QStringList names = {"datevalue", "weekday", "datepart", "format", "year",  "month",
                                    "day",       "hour",    "minute",   "second", "left",  "mid"};
  return names.contains(word.toLower());
}

QString render(const QVector<Tok>& t, int begin, int end) {
  QString out;
  for (int i = begin; i < end; ++i) {
    const Tok& k = t[i];
    switch (k.type) {
      case T::Word: {
        const int next = nextSolid(t, i + 1, end);
        if (isTranslatedFunction(k.text) && next < end && isPunct(t[next], "(")) {
          const int close = matchParen(t, next, end);
          out += callFunction(k.text, t, splitCommas(t, next + 1, close));
          i = close;
          continue;
        }
        if (isWord(k, "like")) {
          if (next < end && (t[next].type == T::String || t[next].type == T::DqString)) {
            const QString& pattern = t[next].value;
            if (isSimplePattern(pattern)) {
              bool escape = false;
              out += QStringLiteral("LIKE ") + sqlString(toLikePattern(pattern, &escape));
              if (escape) out += QStringLiteral(" ESCAPE '\\'");
            } else {
              out += QStringLiteral("REGEXP ") + sqlString(pattern);
            }
            i = next;
            continue;
          }
          // A pattern computed by the query itself: the registered matcher reads it as is.
          out += QStringLiteral("REGEXP");
          continue;
        }
        if (isWord(k, "in") && next < end && isPunct(t[next], "(")) {
          const int inner = nextSolid(t, next + 1, end);
          if (inner < end && isPunct(t[inner], ")")) fail(QStringLiteral("IN ( ) の一覧が空です"));
        }
        out += k.text;
        break;
      }
      case T::Bracket: out += quoteName(k.value); break;
      case T::Date: out += sqlString(k.value); break;
      case T::DqString: out += sqlString(k.value); break;
      case T::Punct: out += k.text == u"&" ? QStringLiteral("||") : k.text; break;
      default: out += k.text; break;
    }
  }
  return out;
}

// Drops a trailing ";" and refuses a second statement.
int statementEnd(const QVector<Tok>& t) {
  for (int i = 0; i < t.size(); ++i) {
    if (!isPunct(t[i], ";")) continue;
    if (nextSolid(t, i + 1, t.size()) != t.size()) fail(QStringLiteral("一度に実行できる文は一つです"));
    return i;
  }
  return t.size();
}

// Index of the top-level keyword (a pair such as GROUP BY when `second` is given) at or
// after `from`, or `end`.
int findTop(const QVector<Tok>& t, int from, int end, const char* word, const char* second = nullptr) {
  int depth = 0;
  for (int i = from; i < end; ++i) {
    if (isPunct(t[i], "(")) ++depth;
    else if (isPunct(t[i], ")")) --depth;
    else if (depth == 0 && isWord(t[i], word)) {
      if (!second) return i;
      const int j = nextSolid(t, i + 1, end);
      if (j < end && isWord(t[j], second)) return i;
    }
  }
  return end;
}

// Skips the BY of GROUP BY / ORDER BY.
int afterPair(const QVector<Tok>& t, int i, int end) { return nextSolid(t, i + 1, end) + 1; }

QString raw(const QVector<Tok>& t, int begin, int end) {
  QString out;
  for (int i = begin; i < end; ++i) out += t[i].text;
  return out.trimmed();
}

bool isAggregateName(const QString& w) {
  static const QStringList names = {"count", "sum", "min", "max", "avg", "total", "group_concat",
                                    "first", "last", "stdev", "var"};
  return names.contains(w.toLower());
}

bool containsAggregate(const QVector<Tok>& t, int begin, int end) {
  for (int i = begin; i < end; ++i) {
    if (t[i].type != T::Word || !isAggregateName(t[i].text)) continue;
    const int j = nextSolid(t, i + 1, end);
    if (j < end && isPunct(t[j], "(")) return true;
  }
  return false;
}

// The argument of a plain COUNT(...) call spanning [r.begin, r.end) ("*" included);
// nullopt for anything else (DISTINCT, other aggregates, arithmetic around the call).
std::optional<Range> countArgument(const QVector<Tok>& t, Range r) {
  const int f = nextSolid(t, r.begin, r.end);
  if (f >= r.end || !isWord(t[f], "count")) return std::nullopt;
  const int open = nextSolid(t, f + 1, r.end);
  if (open >= r.end || !isPunct(t[open], "(")) return std::nullopt;
  const int close = matchParen(t, open, r.end);
  if (nextSolid(t, close + 1, r.end) != r.end) return std::nullopt;
  return Range{open + 1, close};
}

// Names written with or without quotes compare alike: "対象URL" and 対象URL.
QString comparable(const QString& sql) {
  QString out = sql;
  out.remove(u'"');
  return out.trimmed().toLower();
}

// A pivot of DatePart('x', column) or Format(column, 'Short Date'): its bucket and the
// column it is taken from.
std::optional<std::pair<CrossTab::Bucket, int>> dateBucket(const QVector<Tok>& t, Range r) {
  const int f = nextSolid(t, r.begin, r.end);
  if (f >= r.end || t[f].type != T::Word) return std::nullopt;
  const int open = nextSolid(t, f + 1, r.end);
  if (open >= r.end || !isPunct(t[open], "(")) return std::nullopt;
  const int close = matchParen(t, open, r.end);
  if (nextSolid(t, close + 1, r.end) != r.end) return std::nullopt;
  const QVector<Range> args = splitCommas(t, open + 1, close);
  if (args.size() != 2) return std::nullopt;
  auto literal = [&](Range a) -> std::optional<QString> {
    const int i = nextSolid(t, a.begin, a.end);
    if (i < a.end && (t[i].type == T::String || t[i].type == T::DqString) && nextSolid(t, i + 1, a.end) == a.end)
      return t[i].value.trimmed().toLower();
    return std::nullopt;
  };
  auto column = [&](Range a) -> int {
    const int i = nextSolid(t, a.begin, a.end);
    if (i < a.end && (t[i].type == T::Word || t[i].type == T::Bracket) && nextSolid(t, i + 1, a.end) == a.end)
      return i;
    return -1;
  };
  using B = CrossTab::Bucket;
  if (isWord(t[f], "datepart")) {
    const auto unit = literal(args[0]);
    const int col = column(args[1]);
    if (!unit || col < 0) return std::nullopt;
    static const std::pair<const char*, B> units[] = {{"h", B::Hour}, {"w", B::Weekday}, {"m", B::Month},
                                                      {"q", B::Quarter}, {"yyyy", B::Year}, {"d", B::Day}};
    for (const auto& [name, bucket] : units)
      if (*unit == QLatin1String(name)) return std::pair{bucket, col};
    return std::nullopt;
  }
  if (isWord(t[f], "format")) {
    const auto pattern = literal(args[1]);
    const int col = column(args[0]);
    if (pattern && *pattern == u"short date" && col >= 0) return std::pair{B::ShortDate, col};
  }
  return std::nullopt;
}

// Fills the scan plan of a cross tab whose cells and totals are plain counts and whose
// other row headings are its group keys; leaves it empty otherwise.
void planScan(const QVector<Tok>& t, CrossTab& ct, Range cell, const QStringList& items,
              const QVector<std::optional<Range>>& countArgs, const QStringList& keys, Range pivot,
              const QString& source, const QString& condition, bool oneTable) {
  QStringList columns = keys;
  const auto bucket = dateBucket(t, pivot);
  if (bucket) {
    columns << render(t, bucket->second, bucket->second + 1);
    QVector<Tok> probe = t.mid(pivot.begin, pivot.end - pivot.begin);
    probe[bucket->second - pivot.begin] = Tok{T::Punct, QStringLiteral("?1"), {}, 0};
    ct.pivotSql = QStringLiteral("SELECT ") + render(probe, 0, probe.size()).trimmed();
    ct.bucket = bucket->first;
  } else {
    columns << render(t, pivot.begin, pivot.end).trimmed();
  }
  const int firstCount = columns.size();
  // Each counted argument once: the cells and the total usually count the same column.
  auto countColumn = [&](Range arg) -> int {
    const int i = nextSolid(t, arg.begin, arg.end);
    if (i < arg.end && isPunct(t[i], "*") && nextSolid(t, i + 1, arg.end) == arg.end) return -1;
    if (i >= arg.end || isWord(t[i], "distinct") || containsAggregate(t, arg.begin, arg.end)) return -2;
    const QString sql = render(t, arg.begin, arg.end).trimmed();
    for (int c = firstCount; c < columns.size(); ++c)
      if (comparable(columns[c]) == comparable(sql)) return c;
    columns << sql;
    return int(columns.size()) - 1;
  };
  const auto cellArg = countArgument(t, cell);
  if (!cellArg) return;
  const int cellColumn = countColumn(*cellArg);
  if (cellColumn == -2) return;
  QVector<int> sources;
  for (int i = 0; i < items.size(); ++i) {
    if (ct.itemCombine[i] == Combine::Count && countArgs[i]) {
      const int c = countColumn(*countArgs[i]);
      if (c == -2) return;
      sources << c;
    } else if (ct.itemCombine[i] == Combine::Key) {
      int key = -1;
      for (int k = 0; k < keys.size() && key < 0; ++k)
        if (comparable(keys[k]) == comparable(items[i])) key = k;
      if (key < 0) return;
      sources << key;
    } else {
      return;
    }
  }
  ct.scanSql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source +
               (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition);
  if (oneTable) {
    ct.scanRangeSql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source +
                      QStringLiteral(" WHERE ") +
                      (condition.isEmpty() ? QString() : QStringLiteral("(") + condition + QStringLiteral(") AND ")) +
                      QStringLiteral("rowid BETWEEN ?1 AND ?2");
    ct.rowRangeSql = QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + source;
  }
  ct.countColumns = int(columns.size()) - firstCount;
  ct.itemSource = sources;
  ct.cellCountColumn = cellColumn;
  if (!bucket) ct.pivotSql.clear();
}

Translation crossTab(const QVector<Tok>& t, int end) {
  const int select = findTop(t, 0, end, "select");
  const int from = findTop(t, select, end, "from");
  const int pivot = findTop(t, from, end, "pivot");
  if (select == end || from == end || pivot == end)
    fail(QStringLiteral("TRANSFORM には SELECT、FROM と PIVOT が必要です"));
  const int where = findTop(t, from, pivot, "where");
  const int group = findTop(t, from, pivot, "group", "by");
  const int having = findTop(t, from, pivot, "having");
  const int order = findTop(t, from, pivot, "order", "by");
  if (group == pivot) fail(QStringLiteral("TRANSFORM には GROUP BY が必要です"));
  if (having != pivot) fail(QStringLiteral("TRANSFORM の HAVING には対応していません"));

  // The cell value: the aggregate before SELECT, its AS name is not used.
  int aggEnd = findTop(t, 1, select, "as");
  const QString cell = render(t, 1, aggEnd).trimmed();
  if (cell.isEmpty()) fail(QStringLiteral("TRANSFORM の集計式がありません"));

  CrossTab ct;
  QStringList items;
  QVector<std::optional<Range>> countArgs;  // per item: the argument of a plain COUNT
  int exprNo = 1000;
  for (const Range& r : splitCommas(t, select + 1, from)) {
    const int as = findTop(t, r.begin, r.end, "as");
    const int b = nextSolid(t, r.begin, as);
    QString name;
    if (as < r.end) {
      const int n = nextSolid(t, as + 1, r.end);
      if (n >= r.end) fail(QStringLiteral("AS の後に名前がありません"));
      name = t[n].type == T::Bracket ? t[n].value : t[n].text;
    } else if (b < as && nextSolid(t, b + 1, as) == as && (t[b].type == T::Word || t[b].type == T::Bracket)) {
      name = t[b].type == T::Bracket ? t[b].value : t[b].text;
    } else {
      name = QStringLiteral("Expr%1").arg(exprNo++);
    }
    Combine combine = Combine::Key;
    std::optional<Range> countArg;
    if (b < as && t[b].type == T::Word && isAggregateName(t[b].text)) {
      const int open = nextSolid(t, b + 1, as);
      if (open < as && isPunct(t[open], "(") && nextSolid(t, matchParen(t, open, as) + 1, as) == as) {
        const QString f = t[b].text.toLower();
        if (f == u"count") countArg = Range{open + 1, matchParen(t, open, as)};
        combine = f == u"count" ? Combine::Count
                : f == u"sum"   ? Combine::Sum
                : f == u"min"   ? Combine::Min
                : f == u"max"   ? Combine::Max
                                : Combine::Key;
      }
    }
    if (combine == Combine::Key && containsAggregate(t, b, as))
      fail(QStringLiteral("TRANSFORM の行見出し %1 の集計には対応していません").arg(name));
    items << render(t, b, as).trimmed();
    ct.itemNames << name;
    ct.itemCombine << combine;
    countArgs << countArg;
  }

  const int fromEnd = std::min({where, group, order, pivot});
  const QString source = render(t, from + 1, fromEnd).trimmed();
  const QString condition = where < pivot ? render(t, where + 1, std::min({group, order, pivot})).trimmed() : QString();
  const int groupEnd = std::min(order, pivot);
  QStringList keys;
  for (const Range& r : splitCommas(t, afterPair(t, group, end), groupEnd)) keys << render(t, r.begin, r.end).trimmed();
  ct.keyCount = keys.size();
  const QString pivotExpr = render(t, pivot + 1, end).trimmed();
  if (pivotExpr.isEmpty()) fail(QStringLiteral("PIVOT の式がありません"));

  QString sqlOrder = keys.join(QStringLiteral(", "));
  bool keyOrder = true;
  if (order < pivot) {
    const QString clause = raw(t, afterPair(t, order, end), pivot);
    const auto sortKeys = parseSortClause(clause);
    bool byItems = sortKeys.has_value();
    if (byItems) {
      for (const SortKey& k : *sortKeys) {
        const bool known = k.position > 0 ? k.position <= ct.itemNames.size()
                                          : ct.itemNames.contains(k.name, Qt::CaseInsensitive);
        byItems = byItems && known;
      }
    }
    if (byItems) ct.orderClause = clause;
    else sqlOrder = render(t, afterPair(t, order, end), pivot).trimmed() + QStringLiteral(", ") + sqlOrder;
    keyOrder = byItems;
  }
  const int sourceTok = nextSolid(t, from + 1, fromEnd);
  const bool oneTable = sourceTok < fromEnd && (t[sourceTok].type == T::Word || t[sourceTok].type == T::Bracket) &&
                        nextSolid(t, sourceTok + 1, fromEnd) == fromEnd;
  if (keyOrder)
    planScan(t, ct, Range{1, aggEnd}, items, countArgs, keys, Range{pivot + 1, end}, source, condition, oneTable);

  // "+" keeps the planner from walking an index in key order and reading every row
  // through it; one pass over the table and a sort is several times faster.
  QStringList grouping;
  for (const QString& k : keys) grouping << QStringLiteral("+(") + k + u')';
  ct.groupedSql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                  keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + pivotExpr + QStringLiteral(", ") + cell +
                  QStringLiteral(" FROM ") + source +
                  (condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition) +
                  QStringLiteral(" GROUP BY ") + grouping.join(QStringLiteral(", ")) + QStringLiteral(", ") + pivotExpr +
                  QStringLiteral(" ORDER BY ") + sqlOrder;
  Translation out;
  out.kind = Translation::Kind::CrossTab;
  out.crossTab = ct;
  return out;
}

// INSERT INTO t SELECT list FROM s IN 'file'
std::optional<Translation> insertFromFile(const QVector<Tok>& t, int end) {
  QVector<int> solid;
  for (int i = 0; i < end; ++i)
    if (t[i].type != T::Space) solid << i;
  if (solid.size() < 8 || !isWord(t[solid[0]], "insert") || !isWord(t[solid[1]], "into")) return std::nullopt;
  const int fileTok = solid.last();
  const int inTok = solid[solid.size() - 2];
  const int sourceTok = solid[solid.size() - 3];
  const int fromTok = solid[solid.size() - 4];
  if (t[fileTok].type != T::String || !isWord(t[inTok], "in") || !isWord(t[fromTok], "from")) return std::nullopt;
  if (findTop(t, 0, end, "from") != fromTok) return std::nullopt;
  const Tok& target = t[solid[2]];
  const Tok& source = t[sourceTok];
  auto nameOf = [](const Tok& k) {
    if (k.type == T::Bracket) return k.value;
    if (k.type == T::Word) return k.text;
    fail(QStringLiteral("テーブル名 %1 が読めません").arg(k.text));
  };
  const int select = solid[3];
  if (!isWord(t[select], "select")) return std::nullopt;
  Translation out;
  out.kind = Translation::Kind::InsertFromFile;
  out.file = t[fileTok].value;
  out.sql = QStringLiteral("INSERT INTO main.") + quoteName(nameOf(target)) + QStringLiteral(" SELECT ") +
            render(t, select + 1, fromTok).trimmed() + QStringLiteral(" FROM merge_src.") + quoteName(nameOf(source));
  return out;
}

}  // namespace

Translation translate(const QString& text) {
  const QVector<Tok> t = tokenize(text);
  const int end = statementEnd(t);
  const int first = nextSolid(t, 0, end);
  if (first == end) fail(QStringLiteral("クエリが空です"));
  if (isWord(t[first], "transform")) {
    QVector<Tok> rest = t.mid(first, end - first);
    return crossTab(rest, rest.size());
  }
  if (isWord(t[first], "insert"))
    if (auto ins = insertFromFile(t.mid(first, end - first), end - first)) return *ins;
  Translation out;
  out.sql = render(t, first, end).trimmed();
  return out;
}

QString translateFragment(const QString& text) {
  const QVector<Tok> t = tokenize(text);
  return render(t, 0, statementEnd(t)).trimmed();
}

QString withOrderBy(const QString& query, const QString& clause) {
  const QVector<Tok> t = tokenize(query);
  const int end = statementEnd(t);
  const int order = findTop(t, 0, end, "order", "by");
  const int cut = order < end ? t[order].pos : (end < t.size() ? t[end].pos : query.size());
  return query.left(cut).trimmed() + QStringLiteral(" ORDER BY ") + clause.trimmed();
}

std::optional<SelectParts> splitSelect(const QString& sql) {
  QVector<Tok> t;
  try {
    t = tokenize(sql);
  } catch (const DbError&) {
    return std::nullopt;
  }
  const int end = statementEnd(t);
  const int first = nextSolid(t, 0, end);
  if (first == end || !isWord(t[first], "select")) return std::nullopt;
  for (const char* compound : {"union", "intersect", "except", "window"})
    if (findTop(t, first, end, compound) != end) return std::nullopt;
  SelectParts p;
  int cols = nextSolid(t, first + 1, end);
  if (cols < end && isWord(t[cols], "distinct")) {
    p.distinct = true;
    ++cols;
  } else if (cols < end && isWord(t[cols], "all")) {
    ++cols;
  }
  const int from = findTop(t, cols, end, "from");
  const int where = findTop(t, from, end, "where");
  const int group = findTop(t, from, end, "group", "by");
  const int having = findTop(t, from, end, "having");
  const int order = findTop(t, from, end, "order", "by");
  const int limit = findTop(t, from, end, "limit");
  auto until = [&](int start) {
    int stop = end;
    for (int k : {from, where, group, having, order, limit})
      if (k > start && k < stop) stop = k;
    return stop;
  };
  p.columns = raw(t, cols, until(cols));
  if (from < end) p.from = raw(t, from + 1, until(from));
  if (where < end) p.where = raw(t, where + 1, until(where));
  if (group < end) p.groupBy = raw(t, afterPair(t, group, end), until(group));
  if (having < end) p.having = raw(t, having + 1, until(having));
  if (order < end) p.orderBy = raw(t, afterPair(t, order, end), until(order));
  if (limit < end) p.limit = raw(t, limit + 1, until(limit));
  return p;
}

bool hasAggregate(const QString& columns) {
  try {
    const QVector<Tok> t = tokenize(columns);
    return containsAggregate(t, 0, t.size());
  } catch (const DbError&) {
    return true;
  }
}

QString bracketName(const QString& name) {
  QString out = name;
  out.replace(u']', QStringLiteral("]]"));
  return u'[' + out + u']';
}

std::optional<QVector<SortKey>> parseSortClause(const QString& clause) {
  QVector<Tok> t;
  try {
    t = tokenize(clause);
  } catch (const DbError&) {
    return std::nullopt;
  }
  QVector<SortKey> out;
  for (const Range& r : splitCommas(t, 0, t.size())) {
    QVector<const Tok*> parts;
    for (int i = r.begin; i < r.end; ++i)
      if (t[i].type != T::Space) parts << &t[i];
    if (parts.isEmpty() || parts.size() > 2) return std::nullopt;
    SortKey key;
    const Tok& head = *parts[0];
    if (head.type == T::Bracket) key.name = head.value;
    else if (head.type == T::Word) key.name = head.text;
    else if (head.type == T::Number && !head.text.contains(u'.')) key.position = head.text.toInt();
    else return std::nullopt;
    if (parts.size() == 2) {
      if (isWord(*parts[1], "desc")) key.descending = true;
      else if (!isWord(*parts[1], "asc")) return std::nullopt;
    }
    out << key;
  }
  return out;
}

bool isSimplePattern(const QString& pattern) {
  return !pattern.contains(u'#') && !pattern.contains(u'[');
}

QString toLikePattern(const QString& pattern, bool* needsEscape) {
  QString out;
  out.reserve(pattern.size() + 4);
  bool escaped = false;
  for (QChar c : pattern) {
    switch (c.unicode()) {
      case '*': out += u'%'; break;
      case '?': out += u'_'; break;
      case '%':
      case '_':
      case '\\':
        out += u'\\';
        out += c;
        escaped = true;
        break;
      default: out += c;
    }
  }
  if (needsEscape) *needsEscape = escaped;
  return out;
}

bool wildcardMatch(const QString& pattern, const QString& text) { return WildcardPattern(pattern).matches(text); }

}  // namespace db::dialect
