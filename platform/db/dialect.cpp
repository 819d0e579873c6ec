// The dialect's parser, and what is read from dialect text without translating it.

#include "platform/db/dialect.h"

#include "platform/db/dialect_syntax.h"
#include "platform/db/engine.h"
#include "platform/db/wildcard.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace db::dialect {
namespace syntax {

// Every parse error in this file goes through here: it throws a DbError whose message is a fixed
// prefix followed by `what`, so it never returns and callers never see a partial result.
void fail(const QString& what) {
  throw DbError(QStringLiteral("クエリを解釈できません: ") + what);
}

namespace {

// Word starts are ASCII letters, underscore and any code unit from 0x80 up except U+3000.
// Non-ASCII names therefore read as words, while a full-width space after a name ends the word
// instead of joining it.
bool isWordStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || (u >= 0x80 && u != 0x3000);
}
// Digits may continue a word but cannot start one, so "a1" is one word and "1a" is a number
// followed by a word.
bool isWordChar(QChar c) { return isWordStart(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// When the first group has three or four digits, it is read as year/month/day; otherwise the text
// is read as month/day/year. A year written last with two digits is taken as written, with no
// century added. The result is always normalised to "yyyy-MM-dd HH:mm:ss".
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
  // QDate and QTime reject impossible values such as month 13, day 32, hour 24 or minute 60, so
  // the regex only has to check the shape.
  const QDate date(y, mo, d);
  // Time groups that did not match capture empty text, and toInt gives 0 for them: a date alone
  // means midnight, and missing seconds mean :00.
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) fail(QStringLiteral("日付 #%1# は正しい日時ではありません").arg(body));
  return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// Every character lands in exactly one token, and `text` is the exact source slice, so joining all
// texts gives back the input. `value` holds the decoded form of quoted, bracketed and date tokens,
// and `pos` is the offset that withOrderBy uses to cut the original string.
QVector<Tok> tokenize(const QString& s) {
  QVector<Tok> out;
  const int n = s.size();
  int i = 0;
  // A doubled quote inside stands for one quote. For 'it''s', `value` is it's while `text` keeps
  // both quotes. Reaching the end of input before the closing quote fails with `unclosed`.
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
      // The run takes any mix of digits and dots, so "1.2.3" stays one token. A leading dot starts
      // a number only when a digit follows it, and there is no sign or exponent.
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
        // For "[a]]b]" the value is a]b. By the same rule "[a]]" fails as unclosed, since its "]]"
        // is the escaped bracket, not the end.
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
      // The date body has no escapes, and it is parsed here, so a bad date fails during
      // tokenizing. The token's value carries the normalised form.
      const int close = s.indexOf(u'#', i + 1);
      if (close < 0) fail(QStringLiteral("日付の # が閉じていません"));
      i = close + 1;
      out.push_back({T::Date, s.mid(start, i - start), parseDateLiteral(s.mid(start + 1, close - start - 1)), start});
    } else {
      // The listed pairs become one Punct token. Every other character becomes its own token, so
      // "<<" is two tokens.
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

// Words compare without regard to case; punctuation must match exactly.
bool isWord(const Tok& t, const char* w) {
  return t.type == T::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Tok& t, const char* p) { return t.type == T::Punct && t.text == QLatin1String(p); }

// Returns `end` when only spaces remain, which is why callers test the result against `end`.
int nextSolid(const QVector<Tok>& t, int i, int end) {
  while (i < end && t[i].type == T::Space) ++i;
  return i;
}

// Index of the ")" that closes the "(" at `open`.
int matchParen(const QVector<Tok>& t, int open, int end) {
  // Counting starts at `open`, which must hold "(". A match that would lie at or beyond `end`
  // counts as unclosed.
  int depth = 0;
  for (int i = open; i < end; ++i) {
    if (isPunct(t[i], "(")) ++depth;
    else if (isPunct(t[i], ")") && --depth == 0) return i;
  }
  fail(QStringLiteral("括弧 ( が閉じていません"));
}

// Splits [begin, end) at top-level commas.
QVector<Range> splitCommas(const QVector<Tok>& t, int begin, int end) {
  // Always returns at least one range. Empty input gives one empty range, and a trailing comma
  // gives an empty last one. "a, f(b, c), d" splits into three ranges.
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
  // The range must hold exactly one quoted token with only spaces around it; the decoded value is
  // returned.
  const int i = nextSolid(t, r.begin, r.end);
  if (i < r.end && (t[i].type == T::String || t[i].type == T::DqString) && nextSolid(t, i + 1, r.end) == r.end)
    return t[i].value;
  fail(QStringLiteral("%1 の書式は文字列で指定してください").arg(function));
}

// Drops a trailing ";" and refuses a second statement.
int statementEnd(const QVector<Tok>& t) {
  // The first ";" ends the statement at any depth. Semicolons inside strings or brackets sit
  // inside those tokens and are not seen here.
  for (int i = 0; i < t.size(); ++i) {
    if (!isPunct(t[i], ";")) continue;
    if (nextSolid(t, i + 1, t.size()) != t.size()) fail(QStringLiteral("一度に実行できる文は一つです"));
    return i;
  }
  return t.size();
}

// Index of the top-level keyword (a pair such as GROUP BY when `second` is given) at or
// after `from`, or `end`.
int findTop(const QVector<Tok>& t, int from, int end, const char* word, const char* second) {
  // Only words at depth 0 match, so keywords inside parentheses are skipped, and a bracketed
  // [from] is never a keyword. With `second`, the two words may be separated only by spaces, and a
  // GROUP without BY is passed over.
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

// Joins the original spellings, quotes and brackets included, and trims the ends. An empty result
// is how callers detect a missing expression.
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

// A listed name counts only when "(" follows it, so a column named Sum is not an aggregate. Nested
// calls at any depth are found.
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
  // "COUNT(*)" yields the range holding "*". "COUNT(x) + 1" yields nullopt because tokens follow
  // the closing parenthesis.
  const int f = nextSolid(t, r.begin, r.end);
  if (f >= r.end || !isWord(t[f], "count")) return std::nullopt;
  const int open = nextSolid(t, f + 1, r.end);
  if (open >= r.end || !isPunct(t[open], "(")) return std::nullopt;
  const int close = matchParen(t, open, r.end);
  if (nextSolid(t, close + 1, r.end) != r.end) return std::nullopt;
  return Range{open + 1, close};
}

// WHERE, GROUP BY, HAVING and ORDER BY are looked for only between FROM and PIVOT, and a missing
// one reads as `pivot`. The cell starts at token 1, right after the statement's first token.
CrossTabParts parseCrossTab(const QVector<Tok>& t, int end) {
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

  CrossTabParts p;
  // The cell value: the aggregate before SELECT, its AS name is not used.
  p.cell = Range{1, findTop(t, 1, select, "as")};
  if (raw(t, p.cell.begin, p.cell.end).isEmpty()) fail(QStringLiteral("TRANSFORM の集計式がありません"));

  // Unnamed row items are numbered Expr1000, Expr1001 and so on, counting only the unnamed ones.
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
    // Only an item that is exactly one count, sum, min or max call gets that combine. For example,
    // AVG(x) or SUM(x)*2 stays Key, contains an aggregate, and fails just below.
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
    p.items << Range{b, as};
    p.itemNames << name;
    p.itemCombine << combine;
    p.countArgs << countArg;
  }

  // The source ends at the first of WHERE, GROUP BY, ORDER BY or PIVOT. Because a missing clause
  // equals `pivot`, the minimum picks the right boundary.
  const int fromEnd = std::min({where, group, order, pivot});
  p.source = Range{from + 1, fromEnd};
  if (where < pivot) p.condition = Range{where + 1, std::min({group, order, pivot})};
  // afterPair skips the BY that findTop already confirmed. The keys run to ORDER BY, or to PIVOT
  // when there is no ORDER BY.
  p.keys = splitCommas(t, afterPair(t, group, end), std::min(order, pivot));
  p.pivot = Range{pivot + 1, end};
  if (raw(t, p.pivot.begin, p.pivot.end).isEmpty()) fail(QStringLiteral("PIVOT の式がありません"));
  // orderByItems ends up true only when the clause parses as plain sort keys and each key names a
  // row item (any case) or gives a position within the item count. With items Region and Total, "2
  // DESC" qualifies, while "3" or "x+1" does not.
  if (order < pivot) {
    p.order = Range{afterPair(t, order, end), pivot};
    const auto sortKeys = parseSortClause(raw(t, p.order->begin, p.order->end));
    p.orderByItems = sortKeys.has_value();
    if (sortKeys)
      for (const SortKey& k : *sortKeys)
        if (k.position > 0 ? k.position > p.itemNames.size() : !p.itemNames.contains(k.name, Qt::CaseInsensitive))
          p.orderByItems = false;
  }
  return p;
}

}  // namespace syntax

using namespace syntax;

// Everything from a top-level ORDER BY onward, or from the trailing ";", is cut off and replaced.
// For example, "SELECT a FROM t ORDER BY b;" with clause "a DESC" gives "SELECT a FROM t ORDER BY
// a DESC".
QString withOrderBy(const QString& query, const QString& clause) {
  const QVector<Tok> t = tokenize(query);
  const int end = statementEnd(t);
  const int order = findTop(t, 0, end, "order", "by");
  const int cut = order < end ? t[order].pos : (end < t.size() ? t[end].pos : query.size());
  return query.left(cut).trimmed() + QStringLiteral(" ORDER BY ") + clause.trimmed();
}

// This is the inverse of the bracket tokenizer: "a]b" becomes "[a]]b]", which tokenize reads back
// as a]b.
QString bracketName(const QString& name) {
  QString out = name;
  out.replace(u']', QStringLiteral("]]"));
  return u'[' + out + u']';
}

// Returns nullopt rather than throwing on unreadable text. Each comma part must be a name, a
// bracketed name or a whole-number position, optionally followed by ASC or DESC. An empty clause,
// "1.5", a call, or "t.a" (three tokens) all give nullopt.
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

// A pattern without # and [ counts as simple.
bool isSimplePattern(const QString& pattern) {
  return !pattern.contains(u'#') && !pattern.contains(u'[');
}

// Builds a fresh WildcardPattern on every call.
bool wildcardMatch(const QString& pattern, const QString& text) { return WildcardPattern(pattern).matches(text); }

}  // namespace db::dialect
