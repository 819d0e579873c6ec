#pragma once
// The query dialect translator on arbitrary text, and on the analyzer's own queries with
// arbitrary pattern text put into the view and target conditions.
//
// Input: one byte that picks the way in, then the text (UTF-8). Patterns are separated by
// 0x1F where several are needed.

#include "fuzz/fuzz_check.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/reports/tally_query.h"
#include "platform/db/dialect.h"
#include "platform/db/sqlite/translate.h"
#include "platform/db/engine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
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

// Every query the views and tallies build around typed patterns.
void conditions(const QStringList& pieces, int choice, bool okOnly) {
  std::array<QString, 7> patterns;
  for (std::size_t i = 0; i < patterns.size() && qsizetype(i) < pieces.size(); ++i) patterns[i] = pieces[qsizetype(i)];
  const QString& first = patterns[0];
  const std::array<QString, 2> docs{patterns[1], patterns[2]};

  QStringList views{SpecifiedAddressCondition(first.trimmed(), okOnly), GlobalAddressCondition(patterns, okOnly),
                    AccessErrorCondition(), QString()};
  if (auto p = PrivateAddressCondition(patterns, okOnly)) views << *p;
  const TargetUrlCondition target = BuildTargetUrlCondition(choice, first, docs, patterns[3]);
  for (const QString& view : views) {
    const ViewQueryEntry entry = MakeViewQuery(view);
    translate(ViewQueryText(view));
    translate(ResearchQueryText(entry, target.condition));
    const QString where = TallyWhere(view, target.condition);
    translate(UrlTallyQuery(where));
    translate(ClientUrlTallyQuery(where));
    translate(UrlTimeTallyQuery(where, choice % BucketCount));
  }
}

}  // namespace dialect_detail

using namespace dialect_detail;

inline int DialectInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int way = data[0] % 4;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  switch (way) {
    case 0:  // a whole statement, as a saved query or a re-search holds it
      translate(text);
      break;
    case 1: {  // a sort clause, alone and put into a query; the text as a column's name
      fragment(text);
      if (const auto keys = dialect::parseSortClause(text))
        for (const auto& k : *keys)
          FUZZ_CHECK(k.position >= 0);
      translate(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 = '0' ORDER BY 接続日時 DESC;"), text));
      // A cross tab's column is named by the data (a URL): a header click's clause names
      // that column and nothing else.
      std::vector<int> directions;
      const QString clause = SortClause(directions, 2, text, false);
      const auto keys = dialect::parseSortClause(clause);
      FUZZ_CHECK(keys && keys->size() == 1 && keys->front().name == text && keys->front().descending);
      translate(dialect::withOrderBy(QStringLiteral("SELECT * FROM WWW;"), clause));
      break;
    }
    case 2:  // typed patterns in the view and target conditions
      conditions(text.split(QChar(0x1f)), (data[0] >> 2) % 6, data[0] & 0x80);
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
