// TRANSFORM ... PIVOT as SQLite: the grouped query every cross tab can run, and for the
// common shape the plan of a scan the engine counts itself.

#include "platform/db/dialect.h"
#include "platform/db/engine.h"
#include "platform/db/sqlite/render.h"

#include <algorithm>

namespace db::dialect::to_sqlite {

using namespace syntax;

namespace {

// Names written with or without quotes compare alike: "対象URL" and 対象URL.
QString comparable(const QString& sql) {
  QString out = sql;
  // Trimming and lower-casing also make " Name" and name compare equal.
  out.remove(u'"');
  return out.trimmed().toLower();
}

// A pivot of DatePart('x', column) or Format(column, 'Short Date'): its bucket and the
// column it is taken from.
std::optional<std::pair<CrossTab::Bucket, int>> dateBucket(const QVector<Tok>& t, Range r) {
  // The whole pivot range must be a single call, a word followed by a parenthesized list of
  // exactly two arguments. The int returned is a token index into `t`, not a column number.
  const int f = nextSolid(t, r.begin, r.end);
  if (f >= r.end || t[f].type != T::Word) return std::nullopt;
  const int open = nextSolid(t, f + 1, r.end);
  if (open >= r.end || !isPunct(t[open], "(")) return std::nullopt;
  const int close = matchParen(t, open, r.end);
  // Anything after the closing parenthesis, such as "+ 1", rejects the bucket.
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
  // The unit literal was trimmed and lower-cased, so 'YYYY' matches "yyyy". Any unit not in the
  // table gives nullopt.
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
  // The scan selects the keys, then the pivot's source column, then each distinct counted
  // argument. countRows depends on this layout: the pivot at keyCount and the counts from keyCount
  // + 1.
  QStringList columns = keys;
  const auto bucket = dateBucket(t, pivot);
  if (bucket) {
    columns << render(t, bucket->second, bucket->second + 1);
    QVector<Tok> probe = t.mid(pivot.begin, pivot.end - pivot.begin);
    // The column token is swapped for the parameter ?1, so a value can be bucketed alone.
    // DatePart('m', Stamp) becomes a SELECT of DatePart('m', ?1).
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
  // Every early return leaves scanSql empty, so openCrossTab() falls back to the grouped query.
  if (!cellArg) return;
  const int cellColumn = countColumn(*cellArg);
  if (cellColumn == -2) return;
  QVector<int> sources;
  for (int i = 0; i < items.size(); ++i) {
    // A counted item points at its scan column, or -1 for rows. A Key item points at the index of
    // its group key. Any other combine abandons the scan.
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
  // Splitting by rowid needs a single named table; the range query takes the lower and upper rowid
  // as ?1 and ?2.
  if (oneTable) {
    ct.scanRangeSql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source +
                      QStringLiteral(" WHERE ") +
                      (condition.isEmpty() ? QString() : QStringLiteral("(") + condition + QStringLiteral(") AND ")) +
                      QStringLiteral("rowid BETWEEN ?1 AND ?2");
    ct.rowRangeSql = QStringLiteral("SELECT min(rowid), max(rowid) FROM ") + source;
  }
  // countColumns is the number of distinct counted arguments, placed after the pivot column.
  ct.countColumns = int(columns.size()) - firstCount;
  ct.itemSource = sources;
  ct.cellCountColumn = cellColumn;
  if (!bucket) ct.pivotSql.clear();
}

}  // namespace

// A scan plan is attempted only when the ORDER BY uses row headings (orderByItems); the grouped
// query is always built as well.
Translation crossTab(const QVector<Tok>& t, int end) {
  const CrossTabParts p = parseCrossTab(t, end);
  const auto text = [&](Range r) { return render(t, r.begin, r.end).trimmed(); };
  const QString cell = text(p.cell);
  CrossTab ct;
  ct.itemNames = p.itemNames;
  ct.itemCombine = p.itemCombine;
  QStringList items;
  for (const Range& r : p.items) items << text(r);
  const QString source = text(p.source);
  const QString condition = p.condition ? text(*p.condition) : QString();
  QStringList keys;
  for (const Range& r : p.keys) keys << text(r);
  ct.keyCount = keys.size();
  const QString pivotExpr = text(p.pivot);

  // Rows are ordered by the keys. An ORDER BY on other expressions is placed before the keys,
  // while one on row headings is kept raw in orderClause for sorting the finished set.
  QString sqlOrder = keys.join(QStringLiteral(", "));
  if (p.order) {
    if (p.orderByItems) ct.orderClause = raw(t, p.order->begin, p.order->end);
    else sqlOrder = text(*p.order) + QStringLiteral(", ") + sqlOrder;
  }
  const int sourceTok = nextSolid(t, p.source.begin, p.source.end);
  // oneTable holds when the source is exactly one plain or bracketed name, with no join or
  // subquery.
  const bool oneTable = sourceTok < p.source.end && (t[sourceTok].type == T::Word || t[sourceTok].type == T::Bracket) &&
                        nextSolid(t, sourceTok + 1, p.source.end) == p.source.end;
  if (p.orderByItems)
    planScan(t, ct, p.cell, items, p.countArgs, keys, p.pivot, source, condition, oneTable);

  // "+" keeps the planner from walking an index in key order and reading every row
  // through it; one pass over the table and a sort is several times faster.
  QStringList grouping;
  // For keys a and b this gives GROUP BY +(a), +(b), followed by the pivot expression.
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

}  // namespace db::dialect::to_sqlite
