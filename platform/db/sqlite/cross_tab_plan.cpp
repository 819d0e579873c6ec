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

}  // namespace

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

}  // namespace db::dialect::to_sqlite
