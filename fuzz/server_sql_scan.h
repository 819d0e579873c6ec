#pragma once
// Server SQL read back as the server reads it, for the checks that no typed text can end a
// literal early or add to a query.

#include "platform/db/dialect_syntax.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

namespace fuzz {

// ClickHouse SQL as the server reads it: the string literals decoded, and the text with
// each of them replaced by '?'. nullopt when a literal or a quoted name is left open, or
// a comment starts outside them.
struct Scanned {
  QStringList literals;
  QString skeleton;
};

inline std::optional<Scanned> scanServerSql(const QString& sql) {
  Scanned out;
  const int n = int(sql.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = sql[i];
    const QChar next = i + 1 < n ? sql[i + 1] : QChar();
    if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*') || c == u'#') return std::nullopt;
    if (c != u'\'' && c != u'`' && c != u'"') {
      out.skeleton += c;
      continue;
    }
    const int start = i;
    QString value;
    bool closed = false;
    for (++i; i < n && !closed; ++i) {
      const QChar d = sql[i];
      if (d == u'\\') {
        if (++i == n) break;
        switch (sql[i].unicode()) {
          case 'b': value += u'\b'; break;
          case 'f': value += u'\f'; break;
          case 'r': value += u'\r'; break;
          case 'n': value += u'\n'; break;
          case 't': value += u'\t'; break;
          case '0': value += QChar(0); break;
          case 'a': value += u'\a'; break;
          case 'v': value += u'\v'; break;
          case 'x': {
            bool ok = false;
            value += QChar(sql.mid(i + 1, 2).toUShort(&ok, 16));
            if (!ok) return std::nullopt;
            i += 2;
            break;
          }
          default: value += sql[i];
        }
      } else if (d == c && i + 1 < n && sql[i + 1] == c) {
        value += c;
        ++i;
      } else if (d == c) {
        closed = true;
        --i;  // the loop steps over the closing quote
      } else {
        value += d;
      }
    }
    if (!closed) return std::nullopt;
    if (c == u'\'') {
      out.literals << value;
      out.skeleton += QStringLiteral("'?'");
    } else {
      out.skeleton += sql.mid(start, i - start + 1);
    }
  }
  return out;
}

namespace server_sql_detail {

struct Piece {
  enum Kind { Word, Name, Literal, Number, Mark } kind;
  QStringView text;  // in the skeleton
};

inline bool isWordStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}
inline bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool isWordChar(QChar c) { return isWordStart(c) || isDigit(c); }
inline bool isOperatorChar(QChar c) { return QStringView(u"*+-=<>!|").contains(c); }

inline bool isOneOf(QStringView w, std::initializer_list<const char*> list, Qt::CaseSensitivity cs) {
  return std::any_of(list.begin(), list.end(), [&](const char* k) { return w.compare(QLatin1String(k), cs) == 0; });
}

inline bool isKnownFunction(QStringView w) {
  return isOneOf(w,
                 {"match", "toString", "toDateTime", "toDate", "toYear", "toQuarter", "toMonth", "toDayOfYear",
                  "toDayOfMonth", "toDayOfWeek", "toHour", "toMinute", "toSecond", "substring", "substringUTF8",
                  "replaceAll", "lengthUTF8", "count", "sum", "min", "max", "avg", "abs", "lower", "upper", "ifNull",
                  "coalesce"},
                 Qt::CaseSensitive);
}

// The dialect's keywords, which reach the server as typed, in any letter case.
inline bool isKeyword(QStringView w) {
  return isOneOf(w,
                 {"select", "from", "where", "and", "or", "not", "in", "between", "is", "null", "as", "distinct", "all",
                  "group", "by", "order", "asc", "desc", "limit", "offset", "having", "case", "when", "then", "else",
                  "end", "join", "inner", "left", "outer", "on", "cross", "union", "global"},
                 Qt::CaseInsensitive);
}

// A word the translator writes itself: a keyword, a server function, a column alias _tvN.
inline bool isKnownWord(QStringView w) {
  return isKeyword(w) || isKnownFunction(w) ||
         (w.startsWith(QLatin1String("_tv")) && w.size() > 3 &&
          std::all_of(w.begin() + 3, w.end(), [](QChar c) { return isDigit(c); }));
}

// Server SQL outside its literals cut into pieces; the first character that starts none,
// or a run the server reads otherwise than the pieces, goes to `stray`.
inline std::vector<Piece> pieces(const QString& skeleton, QString* stray) {
  std::vector<Piece> out;
  const QStringView all(skeleton);
  const int n = int(skeleton.size());
  for (int i = 0; i < n;) {
    const QChar c = skeleton[i];
    const int start = i;
    if (c == u' ') {
      ++i;
    } else if (QStringView(skeleton).mid(i, 3) == u"'?'") {
      out.push_back({Piece::Literal, all.mid(i, 3)});
      i += 3;
    } else if (c == u'`') {
      for (++i; i < n && skeleton[i] != u'`'; ++i)
        if (skeleton[i] == u'\\') ++i;
      ++i;
      out.push_back({Piece::Name, all.mid(start, i - start)});
    } else if (isWordStart(c)) {
      while (i < n && isWordChar(skeleton[i])) ++i;
      out.push_back({Piece::Word, all.mid(start, i - start)});
    } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(skeleton[i + 1]))) {
      while (i < n && (isDigit(skeleton[i]) || skeleton[i] == u'.')) ++i;
      if (i < n && isWordStart(skeleton[i])) {  // "1AND" is one name to the server
        *stray = skeleton.mid(start, i - start + 1);
        return out;
      }
      out.push_back({Piece::Number, all.mid(start, i - start)});
    } else if (QStringView(u"(),.*+-%=<>!|").contains(c)) {  // % only as the translator writes it
      const QStringView two = QStringView(skeleton).mid(i, 2);
      if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=" || two == u"||" || two == u"==") {
        i += 2;
      } else if (c == u'!' || c == u'|') {
        *stray = c;
        return out;
      } else {
        ++i;
      }
      // Operators written together read as another one ("--", "->", "<=>").
      if (i < n && isOperatorChar(skeleton[i - 1]) && isOperatorChar(skeleton[i])) {
        *stray = skeleton.mid(start, i - start + 1);
        return out;
      }
      out.push_back({Piece::Mark, all.mid(start, i - start)});
    } else {
      *stray = c;
      return out;
    }
  }
  return out;
}

}  // namespace server_sql_detail

// The names a server query for the dialect text of tokens `t` may hold, in lower case:
// its words and bracketed names, and `schemaNames`.
inline QSet<QString> dialectNames(const QVector<db::dialect::syntax::Tok>& t, const QStringList& schemaNames) {
  QSet<QString> out;
  for (const auto& k : t) {
    if (k.type == db::dialect::syntax::T::Word) out.insert(k.text.toLower());
    else if (k.type == db::dialect::syntax::T::Bracket) out.insert(k.value.toLower());
  }
  for (const QString& n : schemaNames) out.insert(n.toLower());
  return out;
}

// The first piece of the server's text outside its literals (a skeleton of scanServerSql)
// that typed text may have put there: anything but a literal, a number, the translator's
// words and operators, single blanks, and quoted names among `names` (lower case) or given
// after AS; or a table other than one of `tables` ("`t`", "`db`.`t`") where the server
// reads a table: after FROM, JOIN, a comma of a FROM list, or as all there is after IN.
// Empty when there is none.
inline QString strayPiece(const QString& skeleton, const QStringList& tables, const QSet<QString>& names) {
  using namespace server_sql_detail;
  QString stray;
  const std::vector<Piece> p = pieces(skeleton, &stray);
  if (!stray.isEmpty()) return stray;
  const std::size_t n = p.size();
  // Each name as it was before quoting, in lower case.
  std::vector<QString> unquoted(n);
  for (std::size_t j = 0; j < n; ++j) {
    if (p[j].kind != Piece::Name) continue;
    const QStringView q = p[j].text;
    for (qsizetype i = 1; i + 1 < q.size(); ++i) {
      if (q[i] == u'\\' && i + 2 < q.size()) ++i;
      unquoted[j] += q[i];
    }
    unquoted[j] = unquoted[j].toLower();
  }
  QSet<QString> aliases;  // the translator names expressions by their text
  for (std::size_t j = 1; j < n; ++j)
    if (p[j].kind == Piece::Name && p[j - 1].kind == Piece::Word &&
        p[j - 1].text.compare(QLatin1String("as"), Qt::CaseInsensitive) == 0)
      aliases.insert(unquoted[j]);
  for (std::size_t j = 0; j < n; ++j)
    if (p[j].kind == Piece::Name && !names.contains(unquoted[j]) && !aliases.contains(unquoted[j])) return p[j].text.toString();
  const auto isMark = [&](std::size_t j, QStringView m) { return j < n && p[j].kind == Piece::Mark && p[j].text == m; };
  const auto isWord = [&](std::size_t j, QLatin1String w) {
    return j < n && p[j].kind == Piece::Word && p[j].text.compare(w, Qt::CaseInsensitive) == 0;
  };
  // The names joined by dots from j on, and the index after them.
  const auto dotted = [&](std::size_t j, QString* name) {
    *name = p[j].text.toString();
    for (++j; isMark(j, u".") && j + 1 < n && p[j + 1].kind == Piece::Name; j += 2) *name += u'.' + p[j + 1].text.toString();
    return j;
  };
  const auto closing = [&](std::size_t open) {
    int depth = 0;
    for (std::size_t j = open; j < n; ++j) {
      if (isMark(j, u"(")) ++depth;
      else if (isMark(j, u")") && --depth == 0) return j;
    }
    return n;
  };
  std::vector<bool> inFrom{false};  // per open parenthesis: in a FROM list
  for (std::size_t j = 0; j < n; ++j) {
    if (p[j].kind == Piece::Word && !isKnownWord(p[j].text)) return p[j].text.toString();
    if (p[j].kind == Piece::Word && isKnownFunction(p[j].text) && !isMark(j + 1, u"(")) return p[j].text.toString();
    const bool fromWord = isWord(j, QLatin1String("from")) || isWord(j, QLatin1String("join"));
    if ((fromWord || (isMark(j, u",") && inFrom.back())) && j + 1 < n && !isMark(j + 1, u"(")) {
      QString name;
      if (p[j + 1].kind != Piece::Name || (dotted(j + 1, &name), !tables.contains(name)))
        return p[j].text.toString() + u' ' + p[j + 1].text.toString();
    }
    if (isWord(j, QLatin1String("in"))) {
      // IN x, IN (x) and IN ((x)) read the table x.
      std::size_t b = j + 1, e = n;
      bool bare = true;
      while (isMark(b, u"(")) {
        const std::size_t close = closing(b);
        if (!bare && close + 1 != e) break;
        e = close;
        ++b;
        bare = false;
      }
      QString name;
      if (b < e && p[b].kind == Piece::Name && (bare || dotted(b, &name) == e)) return QStringLiteral("IN ") + p[b].text.toString();
    }
    if (isMark(j, u"(")) inFrom.push_back(false);
    else if (isMark(j, u")")) {
      if (inFrom.size() > 1) inFrom.pop_back();
    } else if (fromWord) inFrom.back() = true;
    else if (p[j].kind == Piece::Word &&
             isOneOf(p[j].text, {"select", "where", "group", "by", "having", "order", "limit", "offset", "on", "union"},
                     Qt::CaseInsensitive))
      inFrom.back() = false;
  }
  return QString();
}

// Whether every read of `table` (quoted) keeps `visible` as a condition of its own: the
// server's text reads FROM table WHERE visible, and then ends, closes the parentheses
// around that query, starts its next clause, or goes on with AND ( … ) up to the end or
// the next clause. A ")" of the condition closing early would let an OR past it.
inline bool filterHolds(const QString& skeleton, const QString& table, const QString& visible) {
  const QString read = QStringLiteral("FROM ") + table;
  const QString kept = read + QStringLiteral(" WHERE ") + visible;
  // The index after the ")" that closes the "(" at `open`, names skipped; -1 for none.
  const auto after = [&](int open) {
    int depth = 0;
    for (int i = open; i < skeleton.size(); ++i) {
      const QChar c = skeleton[i];
      if (c == u'`') {
        for (++i; i < skeleton.size() && skeleton[i] != u'`'; ++i)
          if (skeleton[i] == u'\\') ++i;
      } else if (c == u'(') {
        ++depth;
      } else if (c == u')' && --depth == 0) {
        return i + 1;
      }
    }
    return -1;
  };
  for (int at = int(skeleton.indexOf(read)); at >= 0; at = int(skeleton.indexOf(read, at + 1))) {
    if (!QStringView(skeleton).mid(at).startsWith(kept)) return false;
    int i = at + int(kept.size());
    if (QStringView(skeleton).mid(i).startsWith(u" AND (") && (i = after(i + 5)) < 0) return false;
    const QStringView rest = QStringView(skeleton).mid(i);
    if (!rest.isEmpty() && !rest.startsWith(u")") && !rest.startsWith(u" GROUP BY ") && !rest.startsWith(u" ORDER BY ") &&
        !rest.startsWith(u" HAVING ") && !rest.startsWith(u" LIMIT "))
      return false;
  }
  return true;
}

}  // namespace fuzz
