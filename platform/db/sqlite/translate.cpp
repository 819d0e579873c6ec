// Dialect statements and fragments as SQLite text.

#include "platform/db/sqlite/translate.h"

#include "platform/db/dialect.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/render.h"

#include <algorithm>

namespace db::dialect {

using namespace syntax;

namespace to_sqlite {

// Doubles each single quote and wraps the result in single quotes, so O'Neil becomes 'O''Neil'.
QString sqlString(const QString& v) {
  QString out = v;
  out.replace(u'\'', QStringLiteral("''"));
  return u'\'' + out + u'\'';
}

// Works the same way with double quotes, so a"b becomes "a""b". A bracketed dialect name and a
// table found by name both end up in this form.
QString quoteName(const QString& name) {
  QString out = name;
  out.replace(u'"', QStringLiteral("\"\""));
  return u'"' + out + u'"';
}

namespace {

// Casting the strftime text to INTEGER turns a month read as "03" into 3, so the translated Year,
// Month and similar calls compare and add as numbers.
QString intPart(const char* spec, const QString& x) {
  return QStringLiteral("CAST(strftime('%1',%2) AS INTEGER)").arg(QLatin1String(spec), x);
}
// strftime's %w gives 0 for Sunday through 6 for Saturday. Adding one gives the dialect's 1 to 7,
// with Sunday as 1.
QString weekdayOf(const QString& x) { return u'(' + intPart("%w", x) + QStringLiteral("+1)"); }

// The named formats are checked first. Any other pattern is scanned left to right in lower case,
// and any character that is neither a known token nor a listed separator throws.
QString formatSpec(const QString& pattern) {
  const QString p = pattern.trimmed().toLower();
  if (p == u"short date") return QStringLiteral("%Y/%m/%d");
  if (p == u"general date") return QStringLiteral("%Y/%m/%d %H:%M:%S");
  if (p == u"long time") return QStringLiteral("%H:%M:%S");
  if (p == u"short time") return QStringLiteral("%H:%M");
  QString out;
  bool afterHour = false;
  // take() moves i only when the token matches, so the branches below try the tokens in turn at
  // the same position.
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
    // Any date or time token other than hh ends the hour context, so a later mm means the month
    // again.
    afterHour = false;
  }
  return out;
}

// Each argument is rendered on its own, so a function call nested inside an argument is translated
// as well. need() throws when the argument count is outside [lo, hi].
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
    // The first day of the week shifts the result. Adding 8 keeps the left operand positive for a
    // first day from 1 to 7. With Monday (2) as the first day, Sunday (w=0) gives (0+8-2)%7+1 = 7
    // and Monday gives 1.
    return QStringLiteral("((%1+8-(%2))%7+1)").arg(intPart("%w", arg(0)), arg(1));
  }
  if (f == u"left") { need(2, 2); return QStringLiteral("substr(%1,1,%2)").arg(arg(0), arg(1)); }
  if (f == u"mid") {
    need(2, 3);
    // SQLite's substr is 1-based like Mid, so both start positions pass through unchanged.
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
    // The interval has to be a literal, because it chooses the strftime field while the query is
    // being translated rather than when it runs.
    const QString interval = literalArg(t, args[0], name).toLower();
    const QString x = arg(1);
    if (interval == u"yyyy") return intPart("%Y", x);
    // Integer division groups the months: month 5 gives (5+2)/3 = 2, and month 12 gives 14/3 = 4.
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
    // The format pattern is also a literal. It becomes strftime's first argument, and the value to
    // format is the second.
    return QStringLiteral("strftime(") + sqlString(formatSpec(literalArg(t, args[1], name))) + u',' + arg(0) + u')';
  }
  return {};
}

// This list must name only functions that callFunction handles, because render hands every listed
// name to it.
bool isTranslatedFunction(const QString& word) {
  static const QStringList names = {"datevalue", "weekday", "datepart", "format", "year",  "month",
                                    "day",       "hour",    "minute",   "second", "left",  "mid"};
  return names.contains(word.toLower());
}

}  // namespace

QString render(const QVector<Tok>& t, int begin, int end) {
  QString out;
  for (int i = begin; i < end; ++i) {
    const Tok& k = t[i];
    switch (k.type) {
      case T::Word: {
        const int next = nextSolid(t, i + 1, end);
        // A listed word is treated as a call only when a parenthesis follows, so a column named
        // Year without one passes through as a plain word.
        if (isTranslatedFunction(k.text) && next < end && isPunct(t[next], "(")) {
          const int close = matchParen(t, next, end);
          out += callFunction(k.text, t, splitCommas(t, next + 1, close));
          // Jumping to the closing parenthesis, together with the loop's ++i, skips the whole call
          // once it has been emitted.
          i = close;
          continue;
        }
        // A literal pattern of only wildcards becomes LIKE. For example, 'a*_b' becomes 'a%\_b'
        // followed by ESCAPE '\'. Any other literal goes to REGEXP unchanged.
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
            // The pattern token has already been emitted, so it is skipped.
            i = next;
            continue;
          }
          // A pattern computed by the query itself: the registered matcher reads it as is.
          out += QStringLiteral("REGEXP");
          // The tokens of the computed pattern that follow are rendered as usual on the next
          // passes.
          continue;
        }
        // An empty IN list is rejected here instead of being passed on as written.
        if (isWord(k, "in") && next < end && isPunct(t[next], "(")) {
          const int inner = nextSolid(t, next + 1, end);
          if (inner < end && isPunct(t[inner], ")")) fail(QStringLiteral("IN ( ) の一覧が空です"));
        }
        out += k.text;
        break;
      }
      case T::Bracket: out += quoteName(k.value); break;
      // Date literals become plain string literals. Double-quoted strings become single-quoted
      // ones, because SQLite would read double quotes as a name.
      case T::Date: out += sqlString(k.value); break;
      case T::DqString: out += sqlString(k.value); break;
      // & is string concatenation in the dialect, which SQLite spells ||.
      case T::Punct: out += k.text == u"&" ? QStringLiteral("||") : k.text; break;
      default: out += k.text; break;
    }
  }
  return out;
}

}  // namespace to_sqlite

namespace {

using namespace to_sqlite;

// INSERT INTO t SELECT list FROM s IN 'file'
std::optional<Translation> insertFromFile(const QVector<Tok>& t, int end) {
  // Only non-space tokens count. The shortest accepted form, INSERT INTO t SELECT x FROM s IN 'f',
  // has exactly 8 of them.
  QVector<int> solid;
  for (int i = 0; i < end; ++i)
    if (t[i].type != T::Space) solid << i;
  if (solid.size() < 8 || !isWord(t[solid[0]], "insert") || !isWord(t[solid[1]], "into")) return std::nullopt;
  const int fileTok = solid.last();
  const int inTok = solid[solid.size() - 2];
  const int sourceTok = solid[solid.size() - 3];
  const int fromTok = solid[solid.size() - 4];
  if (t[fileTok].type != T::String || !isWord(t[inTok], "in") || !isWord(t[fromTok], "from")) return std::nullopt;
  // The FROM found near the end must be the statement's first top-level FROM, so a subquery in the
  // select list does not count. A WHERE or join after the source breaks the tail shape checked
  // above.
  if (findTop(t, 0, end, "from") != fromTok) return std::nullopt;
  const Tok& target = t[solid[2]];
  const Tok& source = t[sourceTok];
  auto nameOf = [](const Tok& k) {
    if (k.type == T::Bracket) return k.value;
    if (k.type == T::Word) return k.text;
    fail(QStringLiteral("テーブル名 %1 が読めません").arg(k.text));
  };
  // The fourth token must be SELECT, so the target is a single token and no column list follows
  // it.
  const int select = solid[3];
  if (!isWord(t[select], "select")) return std::nullopt;
  Translation out;
  out.kind = Translation::Kind::InsertFromFile;
  out.file = t[fileTok].value;
  // Rows are read from the same-named table in schema merge_src into the main schema.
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
    // The slice starts at TRANSFORM, which is what crossTab expects as token 0.
    return crossTab(rest, rest.size());
  }
  if (isWord(t[first], "insert"))
    if (auto ins = insertFromFile(t.mid(first, end - first), end - first)) return *ins;
  Translation out;
  out.sql = render(t, first, end).trimmed();
  if (isWord(t[first], "select")) {
    // Grouping under a condition: left to itself the planner walks the grouped column's
    // index to save a sort, and then reads every row through it to test the condition,
    // several times slower than one pass over the table and a sort. "+" keeps the index
    // out of the grouping; without a condition the index alone answers and stays.
    const int where = findTop(t, first, end, "where");
    const int group = findTop(t, first, end, "group", "by");
    // findTop returns end when it finds nothing, so this holds only when both WHERE and GROUP BY
    // exist with WHERE first. Statements containing UNION are left as they are.
    if (where < group && group < end && findTop(t, first, end, "union") == end) {
      // The group keys run up to the earliest of HAVING, ORDER BY and LIMIT, or to the end of the
      // statement.
      const int groupEnd = std::min({findTop(t, group, end, "having"), findTop(t, group, end, "order", "by"),
                                     findTop(t, group, end, "limit")});
      QStringList keys;
      for (const Range& r : splitCommas(t, afterPair(t, group, end), groupEnd))
        keys << QStringLiteral("+(") + render(t, r.begin, r.end).trimmed() + u')';
      out.sql = (render(t, first, group).trimmed() + QStringLiteral(" GROUP BY ") + keys.join(QStringLiteral(", ")) + u' ' +
                 render(t, groupEnd, end).trimmed())
                    .trimmed();
    }
  }
  return out;
}

// Unlike translate, this recognises no statement kinds and performs no grouping rewrite.
QString translateFragment(const QString& text) {
  const QVector<Tok> t = tokenize(text);
  return render(t, 0, statementEnd(t)).trimmed();
}

std::optional<SelectParts> splitSelect(const QString& sql) {
  QVector<Tok> t;
  try {
    // A text that cannot be tokenized gives nullopt instead of throwing, so openSet reads such a
    // query whole.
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
  // The keyword is stepped over, and the select list is taken from the token that follows it.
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
  // A clause ends at the nearest clause keyword after it, in whatever order they appear. In
  // "SELECT a FROM t WHERE x ORDER BY a", the WHERE text runs up to ORDER.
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
    // A list that cannot be tokenized counts as holding an aggregate, which keeps it off openSet's
    // key-set path.
    return true;
  }
}

// Characters that LIKE would read as wildcards, and the backslash itself, are escaped with a
// backslash. "50%*" becomes "50\%%" with needsEscape set, and the caller then adds ESCAPE '\'.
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
  // needsEscape may be null when the caller does not need to know.
  if (needsEscape) *needsEscape = escaped;
  return out;
}

}  // namespace db::dialect
