#pragma once
// The query dialect translator on arbitrary text, and on the analyzer's own queries with
// arbitrary pattern text put into the view and target conditions. Whatever the text, the
// server's query holds it only as literals and quoted names.
//
// Input: one byte that picks the way in, then the text (UTF-8). The way of typed patterns
// takes a second byte that picks the view and the query they go into. Patterns are
// separated by 0x1F where several are needed.
//
// Each input makes one or two queries: under the sanitizers every heap block is costly,
// and every view with every query made some 16,000 blocks per input.

#include "fuzz/fuzz_check.h"
#include "fuzz/server_sql_scan.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/reports/tally_query.h"
#include "analyzer/store/log_store.h"
#include "platform/db/clickhouse/translate.h"
#include "platform/db/dialect.h"
#include "platform/db/dialect_syntax.h"
#include "platform/db/sqlite/translate.h"
#include "platform/db/engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace fuzz {
namespace dialect_detail {

namespace dialect = db::dialect;

void translate(const QString& text) {
  try {
    const dialect::Translation t = dialect::translate(text);
    if (t.kind == dialect::Translation::Kind::Plain)
      if (const auto parts = dialect::splitSelect(t.sql)) dialect::hasAggregate(parts->columns);
  } catch (const db::DbError&) {
  }
}

void fragment(const QString& text) {
  try {
    dialect::translateFragment(text);
  } catch (const db::DbError&) {
  }
}

// The log table as the server database describes it.
const db::dialect::to_clickhouse::Schema& serverSchema() {
  static const db::dialect::to_clickhouse::Schema schema = [] {
    db::dialect::to_clickhouse::Schema s;
    s.table = [](const QString& n) {
      return n.compare(QStringLiteral("WWW"), Qt::CaseInsensitive) == 0 ? QStringLiteral("WWW") : QString();
    };
    s.columns = [](const QString&) {
      QStringList out;
      for (const auto& f : store::wwwFields()) out << f.name;
      return out;
    };
    s.visible = [](const QString&) {
      return QStringLiteral("`import_id` GLOBAL IN (SELECT `import_id` FROM `logs`.`tavrin_files`)");
    };
    s.place = [](const QString&) { return QStringList{QStringLiteral("import_id"), QStringLiteral("line_no")}; };
    return s;
  }();
  return schema;
}

// The tables a server query may read: the log table, and the record of imports that its
// visible condition reads.
const QStringList& serverTables() {
  static const QStringList tables{QStringLiteral("`WWW`"), QStringLiteral("`logs`.`tavrin_files`")};
  return tables;
}

// Every name the schema gives the translator.
const QStringList& serverNames() {
  static const QStringList names = [] {
    QStringList out = serverSchema().columns(QString()) + serverSchema().place(QString());
    out << QStringLiteral("WWW") << QStringLiteral("logs") << QStringLiteral("tavrin_files");
    return out;
  }();
  return names;
}

// The query for the server: it reads as whole tokens, typed text reaches it only as
// literals and quoted names, no table but the log's is read, and every Like pattern of
// the dialect text (`typed` ones among them) arrives as one literal holding its
// expression, so no pattern text can end a literal early or add to the query.
void toServer(const QString& text, const QStringList& typed = {}) {
  namespace syntax = dialect::syntax;
  namespace ch = dialect::to_clickhouse;
  QString sql;
  try {
    sql = ch::translate(text, serverSchema()).sql;
  } catch (const db::DbError&) {
    return;
  }
  const auto scanned = scanServerSql(sql);
  FUZZ_CHECK(scanned.has_value());
  const QVector<syntax::Tok> t = syntax::tokenize(text);  // read by translate already
  const QString stray = strayPiece(scanned->skeleton, serverTables(), dialectNames(t, serverNames()));
  if (!stray.isEmpty()) {
    const QByteArray what = (QStringLiteral("typed text outside a literal or a name: ") + stray).toUtf8();
    FUZZ_FAIL(what.constData());
  }
  // Rows of unfinished imports stay hidden, whatever the text.
  FUZZ_CHECK(filterHolds(scanned->skeleton, QStringLiteral("`WWW`"), serverSchema().visible(QString())));
  const QStringList* literals = &scanned->literals;
  QStringList patterns = typed;
  for (int i = 0; i < t.size(); ++i) {
    if (!syntax::isWord(t[i], "like")) continue;
    const int p = syntax::nextSolid(t, i + 1, int(t.size()));
    if (p < t.size() && (t[p].type == syntax::T::String || t[p].type == syntax::T::DqString)) patterns << t[p].value;
  }
  for (const QString& p : patterns) FUZZ_CHECK(literals->contains(ch::likeRegex(p)));
}

// A statement, or a condition, on both engines.
void statement(const QString& text) {
  translate(text);
  toServer(text);
}

// One of the queries the views and tallies build around typed patterns: `pick` chooses
// the view (its units) and the query (its fives).
void conditions(const QStringList& pieces, int choice, bool okOnly, int pick) {
  std::array<QString, 7> patterns;
  for (std::size_t i = 0; i < patterns.size() && qsizetype(i) < pieces.size(); ++i) patterns[i] = pieces[qsizetype(i)];
  const QString& first = patterns[0];
  const std::array<QString, 2> docs{patterns[1], patterns[2]};

  // The view's condition, with the patterns that go into it as typed: the private
  // address patterns into the global and private address views.
  QStringList typed;
  for (const QString& p : patterns)
    if (!p.isEmpty()) typed << p;
  QString view;
  QStringList kept;
  switch (pick % 5) {
    case 0: view = SpecifiedAddressCondition(first.trimmed(), okOnly); break;
    case 1:
      view = GlobalAddressCondition(patterns, okOnly);
      kept = typed;
      break;
    case 2: view = AccessErrorCondition(); break;
    case 3: break;
    case 4:
      if (auto p = PrivateAddressCondition(patterns, okOnly)) {
        view = *p;
        kept = typed;
      }
      break;
  }
  const TargetUrlCondition target = BuildTargetUrlCondition(choice, first, docs, patterns[3]);
  const QString where = TallyWhere(view, target.condition);
  QString q;
  switch (pick / 5 % 5) {
    case 0: q = ViewQueryText(view); break;
    case 1: q = ResearchQueryText(MakeViewQuery(view), target.condition); break;
    case 2: q = UrlTallyQuery(where); break;
    case 3: q = ClientUrlTallyQuery(where); break;
    case 4: q = UrlTimeTallyQuery(where, choice % BucketCount); break;
  }
  translate(q);
  toServer(q, kept);
}

}  // namespace dialect_detail

using namespace dialect_detail;

inline int DialectInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int way = data[0] % 4;
  const std::size_t skip = way == 2 ? 2 : 1;
  if (size < skip) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + skip), qsizetype(size - skip));
  switch (way) {
    case 0: {  // a whole statement, as a saved query or a re-search holds it, or a condition
      translate(text);
      const QString head = text.trimmed().left(9);
      const bool whole = head.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
                         head.startsWith(QLatin1String("transform"), Qt::CaseInsensitive);
      toServer(whole ? text : QStringLiteral("SELECT * FROM WWW WHERE ") + text);
      break;
    }
    case 1: {  // a sort clause, alone and put into a query; the text as a column's name
      fragment(text);
      if (const auto keys = dialect::parseSortClause(text))
        for (const auto& k : *keys)
          FUZZ_CHECK(k.position >= 0);
      statement(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 = '0' ORDER BY 接続日時 DESC;"), text));
      // A cross tab's column is named by the data (a URL): a header click's clause names
      // that column and nothing else.
      std::vector<int> directions;
      const QString clause = SortClause(directions, 2, text, false);
      const auto keys = dialect::parseSortClause(clause);
      FUZZ_CHECK(keys && keys->size() == 1 && keys->front().name == text && keys->front().descending);
      statement(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW;"), clause));
      break;
    }
    case 2:  // typed patterns in a view or target condition
      conditions(text.split(QChar(0x1f)), (data[0] >> 2) % 6, data[0] & 0x80, data[1]);
      break;
    case 3: {  // a Like pattern against a text
      const QStringList pair = text.split(QChar(0x1f));
      const QString& pattern = pair[0];
      const QString subject = pair.size() > 1 ? pair[1] : QString();
      const bool matched = dialect::wildcardMatch(pattern, subject);
      if (dialect::isSimplePattern(pattern)) {
        bool escape = false;
        dialect::toLikePattern(pattern, &escape);
      }
      const bool plain = std::none_of(pattern.begin(), pattern.end(), [](QChar c) {
        return c == u'*' || c == u'?' || c == u'#' || c == u'[';
      });
      if (plain && pattern == subject) FUZZ_CHECK(matched);  // a pattern without wildcards matches itself
      break;
    }
  }
  return 0;
}

}  // namespace fuzz
