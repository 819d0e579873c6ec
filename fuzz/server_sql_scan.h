#pragma once
// Server SQL read back as the server reads it, for the checks that no typed text can end a
// literal early or add to a query.

#include <QString>
#include <QStringList>

#include <optional>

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

}  // namespace fuzz
