// Dialect statements as ClickHouse SQL.

#include "platform/db/clickhouse/translate.h"

#include "platform/db/dialect.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/translate.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace db::dialect::to_clickhouse {

using namespace syntax;

QString sqlString(const QString& v) {
  QString out;
  out.reserve(v.size() + 2);
  out += u'\'';
  for (QChar c : v) {
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\'': out += QStringLiteral("\\'"); break;
      case 0: out += QStringLiteral("\\0"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else out += c;
    }
  }
  out += u'\'';
  return out;
}

QString quoteName(const QString& name) {
  QString out;
  out.reserve(name.size() + 2);
  out += u'`';
  for (QChar c : name) {
    if (c == u'`' || c == u'\\') out += u'\\';
    out += c;
  }
  out += u'`';
  return out;
}

namespace {

// One character of a pattern as it matches itself.
QString literalChar(QChar c, bool asciiFold) {
  const char16_t u = c.unicode();
  if (asciiFold && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')))
    return QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
  if (u == 0) return QStringLiteral("\\x00");
  if (QStringLiteral("\\.+*?()|[]{}^$").contains(c)) return u'\\' + QString(c);
  return QString(c);
}

QString setChar(QChar c) {
  if (c.unicode() == 0) return QStringLiteral("\\x00");
  if (QStringLiteral("\\]^-[").contains(c)) return u'\\' + QString(c);
  return QString(c);
}

}  // namespace

QString likeRegex(const QString& pattern) {
  const bool simple = isSimplePattern(pattern);
  // (?s): a run of * takes line breaks too, as LIKE's % does.
  QString out = simple ? QStringLiteral("(?s)^") : QStringLiteral("(?si)^");
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'*') {
      out += QStringLiteral(".*");
    } else if (c == u'?') {
      out += u'.';
    } else if (!simple && c == u'#') {
      out += QStringLiteral("[0-9]");
    } else if (!simple && c == u'[' && i + 1 < pattern.size() && pattern[i + 1] == u']') {
      ++i;  // "[]" takes no character, as in the file's matcher
    } else if (!simple && c == u'[' && pattern.mid(i, 3) == u"[!]") {
      out += u'!';  // "[!]" is the character "!"
      i += 2;
    } else if (!simple && c == u'[' && pattern.indexOf(u']', i + 2) > i) {
      // [abc], [a-z], [!abc]; a "[" without "]" stands for itself.
      const int close = pattern.indexOf(u']', i + 2);
      QStringView body = QStringView(pattern).mid(i + 1, close - i - 1);
      QString set = QStringLiteral("[");
      if (body.startsWith(u'!')) {
        set += u'^';
        body = body.mid(1);
      }
      for (int k = 0; k < body.size(); ++k) {
        if (k + 2 < body.size() && body[k + 1] == u'-') {
          set += setChar(body[k]) + u'-' + setChar(body[k + 2]);
          k += 2;
        } else {
          set += setChar(body[k]);
        }
      }
      out += set + u']';
      i = close;
    } else {
      out += literalChar(c, simple);
    }
  }
  return out + u'$';
}

namespace {

[[noreturn]] void refuse(const QString& what) {
  throw DbError(QStringLiteral("ｻｰﾊﾞｰへのクエリに変換できません: ") + what);
}

bool isAscii(const QString& w) {
  return std::all_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Only ASCII spellings: a word of other letters is a name, whatever its lower case is.
bool isKeyword(const QString& w) {
  static const char* const words[] = {
      "select", "from",  "where", "and",  "or",    "not",   "in",   "between", "is",    "null",   "as",
      "distinct", "all", "group", "by",   "order", "asc",   "desc", "limit",   "offset", "having", "case",
      "when",  "then",   "else",  "end",  "join",  "inner", "left", "outer",   "on",    "cross",  "union"};
  return isAscii(w) && std::any_of(std::begin(words), std::end(words), [&](const char* k) {
           return w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
         });
}

// The marks the dialect has. Any other character outside quotes means something of its
// own to the server (a quoted name, a parameter, an array, a comment) and is refused.
bool isDialectMark(const QString& p) {
  static const QSet<QString> marks = {"(", ")", ",", ".", "*", "+", "-", "=", "<", ">", "<>", "<=", ">=", "!=", "||", "&"};
  return marks.contains(p);
}

// A refused character as the message shows it: itself when it can be seen, else its code.
QString shownChar(const QString& p) {
  const QChar c = p.isEmpty() ? QChar() : p[0];
  if (p.size() == 1 && c.isPrint() && !c.isSpace()) return p;
  return QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
}

bool isAsciiWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
bool isOperatorChar(QChar c) { return QStringLiteral("*+-=<>!|").contains(c); }

// Appends `piece` so that the server reads it apart from what comes before, as the
// dialect read the two tokens: "1" and "AND" not as the name "1AND", "1--1" as one minus
// another and not a comment, "-" and ">" not as an arrow. "==" is equality to both.
void append(QString& out, const QString& piece) {
  if (!out.isEmpty() && !piece.isEmpty()) {
    const QChar last = out.back(), first = piece.front();
    const bool equality = piece == u"=" && last == u'=' && !(out.size() > 1 && isOperatorChar(out[out.size() - 2]));
    if (((isAsciiWordChar(last) || last == u'.') && (isAsciiWordChar(first) || first == u'.')) ||
        (isOperatorChar(last) && isOperatorChar(first) && !equality))
      out += u' ';
  }
  out += piece;
}

// The words that start a clause: a comma after one of them is no longer in a FROM list.
bool isClauseWord(const Tok& k) {
  static const char* const words[] = {"select", "where", "group", "by",    "having",    "order", "limit",
                                      "offset", "on",    "union", "pivot", "transform"};
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return isWord(k, w); });
}

struct Renderer {
  const QVector<Tok>& t;
  const Schema& schema;
  QHash<QString, QString> columnNames;  // lower case -> as stored
  int topTable = -1;                    // the token of the one table the top query reads
  QVector<bool> fromComma;              // per token: a comma of a FROM list (filled on first use)

  QString render(int begin, int end);
  // Whether the token at `i` stands where the server reads a table: right after FROM or
  // JOIN, or after a comma of a FROM list.
  bool tablePosition(int i);
  // Refuses a name alone after IN, bare or in parentheses: the server reads it as a table.
  void checkInOperand(int in, int end) const;
  QString name(const QString& n) const {
    const auto it = columnNames.constFind(n.toLower());
    return quoteName(it == columnNames.cend() ? n : *it);
  }
  QString tableRef(int i, const QString& n);
  QString call(int nameTok, int open, int close);
  // The end of the left operand of a Like that starts at `i`, the Like's parts, or -1.
  struct LikeAt {
    int operandEnd = -1, notTok = -1, likeTok = -1, patternTok = -1;
  };
  LikeAt likeAfterOperand(int i, int end) const;
};

Renderer::LikeAt Renderer::likeAfterOperand(int i, int end) const {
  LikeAt at;
  int last;
  if (t[i].type == T::Word) {
    const int next = nextSolid(t, i + 1, end);
    last = next < end && isPunct(t[next], "(") ? matchParen(t, next, end) : i;
  } else if (t[i].type == T::Bracket || t[i].type == T::String || t[i].type == T::DqString) {
    last = i;
  } else {
    return at;
  }
  int k = nextSolid(t, last + 1, end);
  int notTok = -1;
  if (k < end && isWord(t[k], "not")) {
    notTok = k;
    k = nextSolid(t, k + 1, end);
  }
  if (k >= end || !isWord(t[k], "like")) return at;
  const int p = nextSolid(t, k + 1, end);
  if (p >= end || (t[p].type != T::String && t[p].type != T::DqString))
    refuse(QStringLiteral("Like の右辺は文字列で指定してください"));
  // An operator next to either side would bind to the Like's operands in the dialect:
  // with parentheses the meaning is plain.
  const auto isOperator = [&](int j) {
    static const QStringList ops = {"&", "+", "-", "*", "||"};
    return j >= 0 && j < end && t[j].type == T::Punct && ops.contains(t[j].text);
  };
  int before = i - 1;
  while (before >= 0 && t[before].type == T::Space) --before;
  if (isOperator(before) || isOperator(nextSolid(t, p + 1, end)))
    refuse(QStringLiteral("Like の左右の式は括弧で囲んでください"));
  at.operandEnd = last + 1;
  at.notTok = notTok;
  at.likeTok = k;
  at.patternTok = p;
  return at;
}

bool Renderer::tablePosition(int i) {
  int p = i - 1;
  while (p >= 0 && t[p].type == T::Space) --p;
  if (p < 0) return false;
  if (isWord(t[p], "from") || isWord(t[p], "join")) return true;
  if (!isPunct(t[p], ",")) return false;
  if (fromComma.isEmpty()) {
    // One pass: each open parenthesis starts a level, each clause word tells whether its
    // level is in a FROM list now.
    fromComma.fill(false, t.size());
    QVector<bool> inFrom{false};
    for (int j = 0; j < t.size(); ++j) {
      if (isPunct(t[j], "(")) inFrom.push_back(false);
      else if (isPunct(t[j], ")")) {
        if (inFrom.size() > 1) inFrom.pop_back();
      } else if (isWord(t[j], "from") || isWord(t[j], "join")) inFrom.back() = true;
      else if (isClauseWord(t[j])) inFrom.back() = false;
      else if (isPunct(t[j], ",")) fromComma[j] = inFrom.back();
    }
  }
  return fromComma[p];
}

void Renderer::checkInOperand(int in, int end) const {
  // A name that is not a call: a column to the dialect.
  const auto isName = [&](int j, int e) {
    if (t[j].type == T::Bracket) return true;
    if (t[j].type != T::Word || isKeyword(t[j].text)) return false;
    const int next = nextSolid(t, j + 1, e);
    return next >= e || !isPunct(t[next], "(");
  };
  int b = nextSolid(t, in + 1, end), e = end;
  bool bare = true;
  // IN (x) and IN ((x)) are IN x to the server.
  while (b < e && isPunct(t[b], "(")) {
    const int close = matchParen(t, b, e);
    if (!bare && nextSolid(t, close + 1, e) != e) return;
    e = close;
    b = nextSolid(t, b + 1, e);
    bare = false;
  }
  if (b >= e || !isName(b, e)) return;
  const QString what = QStringLiteral("IN の右辺が名前だけです（ｻｰﾊﾞｰはそれを表として読みます）");
  if (bare) refuse(what);
  // Names joined by dots, and nothing else up to the ")".
  int j = nextSolid(t, b + 1, e);
  while (j < e && isPunct(t[j], ".")) {
    j = nextSolid(t, j + 1, e);
    if (j >= e || !isName(j, e)) return;
    j = nextSolid(t, j + 1, e);
  }
  if (j == e) refuse(what);
}

QString Renderer::tableRef(int i, const QString& n) {
  const QString stored = schema.table ? schema.table(n) : n;
  if (stored.isEmpty()) throw DbError(QStringLiteral("テーブル %1 がありません。").arg(n));
  const QString visible = schema.visible ? schema.visible(stored) : QString();
  if (visible.isEmpty() || i == topTable) return quoteName(stored);
  // Read inside a larger query: the table as it shows itself, under its own name.
  QStringList columns;
  for (const QString& c : schema.columns(stored)) columns << quoteName(c);
  return QStringLiteral("(SELECT %1 FROM %2 WHERE %3) AS %2").arg(columns.join(u','), quoteName(stored), visible);
}

QString Renderer::call(int nameTok, int open, int close) {
  const QString f = t[nameTok].text.toLower();
  const QVector<Range> args = splitCommas(t, open + 1, close);
  auto arg = [&](int i) { return render(args[i].begin, args[i].end).trimmed(); };
  auto need = [&](int lo, int hi) {
    if (args.size() < lo || args.size() > hi) fail(QStringLiteral("%1 の引数の数が違います").arg(t[nameTok].text));
  };
  auto one = [&](const char* to) {
    need(1, 1);
    return QString::fromLatin1(to) + u'(' + arg(0) + u')';
  };
  // Sunday = 1 as in the dialect; the server counts from Monday = 1.
  auto weekdayOf = [](const QString& x) { return QStringLiteral("(toDayOfWeek(%1) % 7 + 1)").arg(x); };
  if (f == u"datevalue") return one("toDate");
  if (f == u"year") return one("toYear");
  if (f == u"month") return one("toMonth");
  if (f == u"day") return one("toDayOfMonth");
  if (f == u"hour") return one("toHour");
  if (f == u"minute") return one("toMinute");
  if (f == u"second") return one("toSecond");
  if (f == u"weekday") {
    need(1, 2);
    if (args.size() == 1) return weekdayOf(arg(0));
    return QStringLiteral("((toDayOfWeek(%1) % 7 + 8 - (%2)) % 7 + 1)").arg(arg(0), arg(1));
  }
  if (f == u"left") {
    need(2, 2);
    return QStringLiteral("substringUTF8(toString(%1), 1, %2)").arg(arg(0), arg(1));
  }
  if (f == u"mid" || f == u"substr") {
    need(2, 3);
    if (args.size() == 2)
      return QStringLiteral("substringUTF8(toString(%1), %2, 2147483647)").arg(arg(0), arg(1));
    return QStringLiteral("substringUTF8(toString(%1), %2, %3)").arg(arg(0), arg(1), arg(2));
  }
  if (f == u"datepart") {
    need(2, 2);
    const QString unit = literalArg(t, args[0], t[nameTok].text).toLower();
    const QString x = arg(1);
    static const QHash<QString, QString> units = {{"yyyy", "toYear"},       {"q", "toQuarter"}, {"m", "toMonth"},
                                                 {"y", "toDayOfYear"},     {"d", "toDayOfMonth"},
                                                 {"h", "toHour"},          {"n", "toMinute"},  {"s", "toSecond"}};
    if (unit == u"w") return weekdayOf(x);
    if (!units.contains(unit)) fail(QStringLiteral("DatePart の単位 '%1' には対応していません").arg(unit));
    return units[unit] + u'(' + x + u')';
  }
  if (f == u"format") {
    need(2, 2);
    const QString p = literalArg(t, args[1], t[nameTok].text).trimmed().toLower();
    const QString x = arg(0);
    if (p == u"short date") return QStringLiteral("replaceAll(toString(toDate(%1)), '-', '/')").arg(x);
    if (p == u"general date") return QStringLiteral("replaceAll(toString(toDateTime(%1)), '-', '/')").arg(x);
    if (p == u"long time") return QStringLiteral("substring(toString(toDateTime(%1)), 12, 8)").arg(x);
    if (p == u"short time") return QStringLiteral("substring(toString(toDateTime(%1)), 12, 5)").arg(x);
    fail(QStringLiteral("Format の書式 '%1' には対応していません").arg(p));
  }
  if (f == u"count") {
    const int first = nextSolid(t, open + 1, close);
    if (first < close && isPunct(t[first], "*") && nextSolid(t, first + 1, close) == close) return QStringLiteral("count()");
    return QStringLiteral("count(") + render(open + 1, close).trimmed() + u')';
  }
  static const QHash<QString, QString> same = {{"sum", "sum"},     {"min", "min"},       {"max", "max"},
                                               {"avg", "avg"},     {"abs", "abs"},       {"lower", "lower"},
                                               {"upper", "upper"}, {"length", "lengthUTF8"},
                                               {"ifnull", "ifNull"}, {"coalesce", "coalesce"}};
  if (same.contains(f)) return same[f] + u'(' + render(open + 1, close).trimmed() + u')';
  refuse(QStringLiteral("関数 %1 はｻｰﾊﾞｰでは使えません").arg(t[nameTok].text));
}

QString Renderer::render(int begin, int end) {
  QString out;
  for (int i = begin; i < end; ++i) {
    const Tok& k = t[i];
    if (k.type == T::Space) {
      out += u' ';  // a line break or an ideographic space: one blank to the server
      continue;
    }
    const int next = nextSolid(t, i + 1, end);
    const bool isCall = k.type == T::Word && next < end && isPunct(t[next], "(") && (!isKeyword(k.text) || isWord(k, "left"));
    if (tablePosition(i) && !isPunct(k, "(")) {
      // Only a table of the schema, read as it shows itself, or a query in parentheses.
      if (k.type == T::Bracket || (k.type == T::Word && !isCall && !isKeyword(k.text))) {
        append(out, tableRef(i, k.type == T::Bracket ? k.value : k.text));
        continue;
      }
      refuse(QStringLiteral("%1 はテーブルではありません（FROM の後にはテーブル名か ( SELECT … ) を指定してください）").arg(k.text));
    }
    if (k.type != T::Punct && k.type != T::Number) {
      const LikeAt like = likeAfterOperand(i, end);
      if (like.operandEnd > 0) {
        append(out, (like.notTok >= 0 ? QStringLiteral("NOT ") : QString()) + QStringLiteral("match(toString(") +
                        render(i, like.operandEnd).trimmed() + QStringLiteral("), ") +
                        sqlString(likeRegex(t[like.patternTok].value)) + u')');
        i = like.patternTok;
        continue;
      }
    }
    switch (k.type) {
      case T::Word: {
        // Left( is the function; LEFT JOIN the keyword.
        if (isCall) {
          const int close = matchParen(t, next, end);
          append(out, call(i, next, close));
          i = close;
          continue;
        }
        if (isWord(k, "like")) refuse(QStringLiteral("Like の左辺が読めません"));
        if (isKeyword(k.text)) {
          if (isWord(k, "in") && next < end && isPunct(t[next], "(")) {
            const int inner = nextSolid(t, next + 1, end);
            if (inner < end && isPunct(t[inner], ")")) fail(QStringLiteral("IN ( ) の一覧が空です"));
          }
          if (isWord(k, "in")) checkInOperand(i, end);
          // FROM inside a call's parentheses would be read by the server's own forms
          // (a trim, a substring): only a table or a query comes after it.
          if ((isWord(k, "from") || isWord(k, "join")) && next >= end)
            refuse(QStringLiteral("%1 の後にテーブル名がありません").arg(k.text));
          append(out, k.text);
          break;
        }
        append(out, name(k.text));
        break;
      }
      case T::Bracket: append(out, name(k.value)); break;
      case T::Number: append(out, k.text); break;  // digits and dots only
      case T::Date: append(out, QStringLiteral("toDateTime(%1, 'UTC')").arg(sqlString(k.value))); break;
      case T::String:
      case T::DqString: append(out, sqlString(k.value)); break;
      case T::Punct:
        if (k.text == u"/" || k.text == u"%")
          refuse(QStringLiteral("演算子 %1 は結果が変わるためｻｰﾊﾞｰでは使えません").arg(k.text));
        if (k.text == u";") refuse(QStringLiteral("一度に実行できる文は一つです"));
        if (!isDialectMark(k.text)) refuse(QStringLiteral("使えない文字 %1 があります").arg(shownChar(k.text)));
        append(out, k.text == u"&" ? QStringLiteral("||") : k.text);
        break;
      case T::Space: break;
    }
  }
  return out;
}

// The top query's clauses as token positions; `end` where a clause is absent.
struct Clauses {
  int select, columns, from, where, group, having, order, limit, end;
  bool distinct = false;
};

Clauses clauses(const QVector<Tok>& t, int first, int end) {
  Clauses c{};
  c.select = first;
  c.end = end;
  c.columns = nextSolid(t, first + 1, end);
  if (c.columns < end && isWord(t[c.columns], "distinct")) {
    c.distinct = true;
    ++c.columns;
  } else if (c.columns < end && isWord(t[c.columns], "all")) {
    ++c.columns;
  }
  c.from = findTop(t, c.columns, end, "from");
  c.where = findTop(t, c.from, end, "where");
  c.group = findTop(t, c.from, end, "group", "by");
  c.having = findTop(t, c.from, end, "having");
  c.order = findTop(t, c.from, end, "order", "by");
  c.limit = findTop(t, c.from, end, "limit");
  for (const char* compound : {"union", "intersect", "except"})
    if (findTop(t, first, end, compound) != end) refuse(QStringLiteral("UNION などの複合クエリ"));
  return c;
}

int clauseEnd(const Clauses& c, int start) {
  int stop = c.end;
  for (int k : {c.from, c.where, c.group, c.having, c.order, c.limit})
    if (k > start && k < stop) stop = k;
  return stop;
}

// One query: a second SELECT or FROM at the top of the statement, or a JOIN outside its
// FROM list, would start a clause of its own on the server, where the translation adds to
// the clause before it. The parentheses pair up: a ")" of the condition would close the
// one the translation puts around it, and what follows would no longer be under the
// condition that hides unfinished imports.
void checkOneQuery(const QVector<Tok>& t, int first, int end, Range fromList) {
  int depth = 0, selects = 0, froms = 0;
  for (int i = first; i < end; ++i) {
    if (isPunct(t[i], "(")) {
      ++depth;
    } else if (isPunct(t[i], ")")) {
      if (--depth < 0) fail(QStringLiteral("括弧 ) に対応する ( がありません"));
    } else if (depth == 0 && ((isWord(t[i], "select") && ++selects > 1) || (isWord(t[i], "from") && ++froms > 1) ||
                              (isWord(t[i], "join") && (i < fromList.begin || i >= fromList.end)))) {
      refuse(QStringLiteral("%1 はここには書けません").arg(t[i].text));
    }
  }
  if (depth > 0) fail(QStringLiteral("括弧 ( が閉じていません"));
}

void collectColumnNames(const QVector<Tok>& t, int end, const Schema& schema, Renderer& r) {
  if (!schema.columns || !schema.table) return;
  for (int i = 0; i < end; ++i) {
    if (!isWord(t[i], "from") && !isWord(t[i], "join")) continue;
    const int n = nextSolid(t, i + 1, end);
    if (n >= end || (t[n].type != T::Word && t[n].type != T::Bracket)) continue;
    const QString stored = schema.table(t[n].type == T::Bracket ? t[n].value : t[n].text);
    if (stored.isEmpty()) continue;
    for (const QString& c : schema.columns(stored)) r.columnNames.insert(c.toLower(), c);
    if (schema.place)
      for (const QString& c : schema.place(stored)) r.columnNames.remove(c.toLower());
  }
}

// The one table the clause [begin, end) names, its token, or -1.
int oneTable(const QVector<Tok>& t, int begin, int end) {
  const int n = nextSolid(t, begin, end);
  if (n >= end || (t[n].type != T::Word && t[n].type != T::Bracket) || nextSolid(t, n + 1, end) != end) return -1;
  return n;
}

Translation plain(const QVector<Tok>& t, int first, int end, const Schema& schema) {
  const Clauses c = clauses(t, first, end);
  checkOneQuery(t, first, end, Range{c.from + 1, clauseEnd(c, c.from)});
  if (c.from < end && nextSolid(t, c.from + 1, clauseEnd(c, c.from)) == clauseEnd(c, c.from))
    refuse(QStringLiteral("%1 の後にテーブル名がありません").arg(t[c.from].text));
  Renderer r{t, schema, {}, -1, {}};
  collectColumnNames(t, end, schema, r);
  QString stored;
  if (c.from < end) {
    r.topTable = oneTable(t, c.from + 1, clauseEnd(c, c.from));
    if (r.topTable >= 0) {
      const Tok& k = t[r.topTable];
      stored = schema.table ? schema.table(k.type == T::Bracket ? k.value : k.text) : QString();
      if (stored.isEmpty()) throw DbError(QStringLiteral("テーブル %1 がありません。").arg(k.text));
    }
  }

  // The select list: a bare * is the table's own columns, never its place.
  QStringList items;
  QStringList itemAliases;  // what ORDER BY n names
  const QVector<Range> itemRanges = splitCommas(t, c.columns, clauseEnd(c, c.columns));
  for (const Range& ir : itemRanges) {
    const int s = nextSolid(t, ir.begin, ir.end);
    if (s < ir.end && isPunct(t[s], "*") && nextSolid(t, s + 1, ir.end) == ir.end) {
      if (stored.isEmpty()) refuse(QStringLiteral("* は一つのテーブルから選ぶときだけ使えます"));
      for (const QString& col : schema.columns(stored)) {
        items << quoteName(col);
        itemAliases << quoteName(col);
      }
      continue;
    }
    const int as = findTop(t, ir.begin, ir.end, "as");
    QString expr = r.render(ir.begin, ir.end).trimmed();
    if (as < ir.end) {
      const int n = nextSolid(t, as + 1, ir.end);
      itemAliases << (n < ir.end ? quoteName(t[n].type == T::Bracket ? t[n].value : t[n].text) : expr);
    } else if (s < ir.end && (t[s].type == T::Word || t[s].type == T::Bracket) && nextSolid(t, s + 1, ir.end) == ir.end) {
      itemAliases << expr;  // a column keeps its own name
    } else {
      // An expression is headed as the file names it: by its text in the file's SQL.
      const QString heading = db::dialect::translateFragment(raw(t, ir.begin, ir.end));
      expr += QStringLiteral(" AS ") + quoteName(heading);
      itemAliases << quoteName(heading);
    }
    items << expr;
  }
  const bool grouped = c.group < end || containsAggregate(t, c.columns, clauseEnd(c, c.columns));

  QString sql = QStringLiteral("SELECT ") + (c.distinct ? QStringLiteral("DISTINCT ") : QString()) +
                items.join(QStringLiteral(", "));
  if (c.from < end) sql += QStringLiteral(" FROM ") + r.render(c.from + 1, clauseEnd(c, c.from)).trimmed();
  const QString visible = !stored.isEmpty() && schema.visible ? schema.visible(stored) : QString();
  QString where = c.where < end ? r.render(c.where + 1, clauseEnd(c, c.where)).trimmed() : QString();
  if (!visible.isEmpty()) where = where.isEmpty() ? visible : visible + QStringLiteral(" AND (") + where + u')';
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  QStringList groupKeys;
  if (c.group < end)
    for (const Range& g : splitCommas(t, afterPair(t, c.group, end), clauseEnd(c, c.group)))
      groupKeys << r.render(g.begin, g.end).trimmed();
  if (!groupKeys.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groupKeys.join(QStringLiteral(", "));
  if (c.having < end) sql += QStringLiteral(" HAVING ") + r.render(c.having + 1, clauseEnd(c, c.having)).trimmed();

  // The order the file gives: the sort keys, then for groups their keys, for rows their
  // stored place (walked backwards when the first key is a descending time, as the
  // file walks its index).
  QStringList order;
  bool firstDescending = false;
  if (c.order < end) {
    const QVector<Range> entries = splitCommas(t, afterPair(t, c.order, end), clauseEnd(c, c.order));
    for (int e = 0; e < entries.size(); ++e) {
      const Range& en = entries[e];
      int s = nextSolid(t, en.begin, en.end);
      int stop = en.end;
      QString direction;
      int last = stop - 1;
      while (last > s && t[last].type == T::Space) --last;
      if (last > s && (isWord(t[last], "desc") || isWord(t[last], "asc"))) {
        direction = isWord(t[last], "desc") ? QStringLiteral(" DESC") : QString();
        stop = last;
      }
      if (e == 0) firstDescending = !direction.isEmpty();
      QString key;
      if (s < stop && t[s].type == T::Number && nextSolid(t, s + 1, stop) == stop) {
        bool ok = false;
        const int n = t[s].text.toInt(&ok);
        if (!ok || n < 1 || n > itemAliases.size()) refuse(QStringLiteral("ORDER BY %1 の列がありません").arg(t[s].text));
        key = itemAliases[n - 1];
      } else {
        key = r.render(s, stop).trimmed();
      }
      order << key + direction;
    }
  }
  if (grouped) {
    for (const QString& g : groupKeys)
      if (!order.contains(g) && !order.contains(g + QStringLiteral(" DESC"))) order << g;
  } else if (!stored.isEmpty() && !c.distinct && schema.place) {
    for (const QString& p : schema.place(stored)) order << quoteName(p) + (firstDescending ? QStringLiteral(" DESC") : QString());
  }
  if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
  if (c.limit < end) {
    const QString limit = r.render(c.limit + 1, end).trimmed();
    sql += QStringLiteral(" LIMIT ") + limit;
  }
  Translation out;
  out.sql = sql;
  return out;
}

Translation crossTab(const QVector<Tok>& t, int end, const Schema& schema) {
  Translation out;
  out.kind = Translation::Kind::CrossTab;
  out.parts = parseCrossTab(t, end);
  const CrossTabParts& p = out.parts;
  checkOneQuery(t, 0, end, p.source);
  if (nextSolid(t, p.source.begin, p.source.end) == p.source.end)
    refuse(QStringLiteral("%1 の後にテーブル名がありません").arg(t[p.source.begin - 1].text));
  Renderer r{t, schema, {}, oneTable(t, p.source.begin, p.source.end), {}};
  collectColumnNames(t, end, schema, r);
  const auto text = [&](Range g) { return r.render(g.begin, g.end).trimmed(); };
  QStringList columns, keys;
  int n = 0;
  const auto alias = [&](const QString& e) { return e + QStringLiteral(" AS _tv") + QString::number(n++); };
  for (const Range& i : p.items) columns << alias(text(i));
  for (const Range& k : p.keys) {
    keys << text(k);
    columns << alias(keys.last());
  }
  // A pivot of Format(column, 'Short Date') groups by the date itself: the same columns,
  // named as the file names them, for a fraction of the server's work.
  QString pivot = text(p.pivot);
  const int f = nextSolid(t, p.pivot.begin, p.pivot.end);
  if (f < p.pivot.end && isWord(t[f], "format")) {
    const int open = nextSolid(t, f + 1, p.pivot.end);
    if (open < p.pivot.end && isPunct(t[open], "(") && nextSolid(t, matchParen(t, open, p.pivot.end) + 1, p.pivot.end) == p.pivot.end) {
      const QVector<Range> args = splitCommas(t, open + 1, matchParen(t, open, p.pivot.end));
      if (args.size() == 2 && literalArg(t, args[1], t[f].text).trimmed().toLower() == u"short date")
        pivot = QStringLiteral("toDate(%1)").arg(text(args[0]));
    }
  }
  columns << alias(pivot) << alias(text(p.cell));
  QString where = p.condition ? text(*p.condition) : QString();
  if (r.topTable >= 0) {
    const Tok& k = t[r.topTable];
    const QString stored = schema.table ? schema.table(k.type == T::Bracket ? k.value : k.text) : QString();
    const QString visible = schema.visible && !stored.isEmpty() ? schema.visible(stored) : QString();
    if (!visible.isEmpty()) where = where.isEmpty() ? visible : visible + QStringLiteral(" AND (") + where + u')';
  }
  QStringList order;
  if (p.order && !p.orderByItems) order << text(*p.order);
  if (p.order && p.orderByItems) out.orderClause = raw(t, p.order->begin, p.order->end);
  order << keys;
  out.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + text(p.source) +
            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" GROUP BY ") +
            keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + pivot + QStringLiteral(" ORDER BY ") +
            order.join(QStringLiteral(", "));
  return out;
}

}  // namespace

Translation translate(const QString& text, const Schema& schema) {
  const QVector<Tok> t = tokenize(text);
  const int end = statementEnd(t);
  const int first = nextSolid(t, 0, end);
  if (first == end) fail(QStringLiteral("クエリが空です"));
  if (isWord(t[first], "transform")) {
    const QVector<Tok> rest = t.mid(first, end - first);
    return crossTab(rest, int(rest.size()), schema);
  }
  if (!isWord(t[first], "select")) refuse(QStringLiteral("ｻｰﾊﾞｰの行は取り込みでだけ変わります（SELECT か TRANSFORM を指定してください）"));
  return plain(t, first, end, schema);
}

}  // namespace db::dialect::to_clickhouse
