/*
 * Serves a plain SELECT of one table's columns, ordered by one column, as a record set that is
 * read in pages of kPageRows rows and holds at most kPagesHeld of them. shapeOf checks the query
 * and splits it into the select list, the table, the filter and the sort key, and openSeekSet
 * calls it with the table's fields. Until the rows are counted, the set only knows its first page.
 * count() then runs one grouped query that gives the row count of each sort-key group (each hour
 * for a date-time), and rangeOf turns a row number into a seek on its group plus an OFFSET within
 * that group. textRows gives a fresh SeekSet to ChunkedTextRows, which reads the rows kChunkRows
 * at a time through rangeQuery.
 */
#include "platform/db/clickhouse/seek_set.h"

#include "platform/db/dialect.h"
#include "platform/db/dialect_syntax.h"

#include <QDateTime>
#include <algorithm>
#include <list>

namespace db::clickhouse {
namespace {

namespace sx = dialect::syntax;

// Rows per fetched page. It is also the end that eof() assumes before anything has been fetched.
constexpr int kPageRows = 256;
// The number of most recently used pages kept in pages_; loading one more page drops the least
// recently used one.
constexpr int kPagesHeld = 16;

// The parts of a query a seek set can serve.
struct Shape {
  QString select, from, where;
  QList<int> columns;  // positions in the table's fields
  QString sortColumn;
  bool descending = false;
};

// Accepts only one SELECT with a top-level FROM and ORDER BY. It has no GROUP, HAVING, LIMIT,
// UNION, DISTINCT, TRANSFORM or PIVOT, any WHERE comes before ORDER BY, the FROM is a bare table
// name, and it has exactly one sort key that names a field. Every item of the select list must
// also be a plain field name; otherwise the result is nullopt.
std::optional<Shape> shapeOf(const QString& query, const QVector<FieldDef>& fields) {
  const QVector<sx::Tok> t = sx::tokenize(query);
  const int end = sx::statementEnd(t);
  const int select = sx::nextSolid(t, 0, end);
  if (select >= end || !sx::isWord(t[select], "select")) return std::nullopt;
  const int from = sx::findTop(t, select, end, "from");
  const int where = sx::findTop(t, from, end, "where");
  const int order = sx::findTop(t, from, end, "order", "by");
  // The search starts at SELECT, so a DISTINCT right after it is caught as well.
  for (const char* w : {"group", "having", "limit", "union", "distinct", "transform", "pivot"})
    if (sx::findTop(t, select, end, w) < end) return std::nullopt;
  if (from >= end || order >= end || (where < end && where > order)) return std::nullopt;
  Shape s;
  s.select = sx::raw(t, select + 1, from);
  // The table text runs up to WHERE when there is one, otherwise up to ORDER BY.
  s.from = sx::raw(t, from + 1, where < end ? where : order);
  s.where = where < end ? sx::raw(t, where + 1, order) : QString();
  // A space or a parenthesis means an alias, a join or a subquery, and none of these can be seeked
  // on.
  if (s.from.contains(u' ') || s.from.contains(u'(')) return std::nullopt;
  // afterPair steps past the two words "order by", so only the key list is parsed.
  const auto keys = dialect::parseSortClause(sx::raw(t, sx::afterPair(t, order, end), end));
  if (!keys || keys->size() != 1 || keys->first().position > 0) return std::nullopt;
  s.sortColumn = keys->first().name;
  s.descending = keys->first().descending;
  const auto fieldAt = [&](const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  if (fieldAt(s.sortColumn) < 0) return std::nullopt;
  if (s.select == QStringLiteral("*")) {
    for (int i = 0; i < fields.size(); ++i) s.columns << i;
  } else {
    const QVector<sx::Tok> list = sx::tokenize(s.select);
    for (const sx::Range r : sx::splitCommas(list, 0, int(list.size()))) {
      // Brackets are stripped so that "[Name]" matches the field Name; an expression or an alias
      // finds no field and rejects the whole query.
      const int f = fieldAt(QString(sx::raw(list, r.begin, r.end)).remove(u'[').remove(u']'));
      if (f < 0) return std::nullopt;
      s.columns << f;
    }
  }
  return s;
}

QString dateLiteral(const QDateTime& d) { return d.toString(QStringLiteral("#yyyy/MM/dd HH:mm:ss#")); }

// Numbers go in bare; any other value is quoted with its single quotes doubled, so it's becomes
// 'it''s'.
QString literalOf(const QVariant& v, FieldType type) {
  if (type == FieldType::Long || type == FieldType::Double) return v.toString();
  return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}

class SeekSet : public RecordSet {
 public:
  // fields_ keeps the selected columns in select order. The sort type comes from all of the
  // table's fields, because the sort column need not be selected.
  SeekSet(QString query, Shape shape, const QVector<FieldDef>& fields, DialectRunner run, SetOpener open)
      : query_(std::move(query)), s_(std::move(shape)), run_(std::move(run)), open_(std::move(open)), fieldsAll_(fields) {
    for (int c : s_.columns) fields_ << fields[c];
    for (const FieldDef& f : fields)
      if (f.name.compare(s_.sortColumn, Qt::CaseInsensitive) == 0) sortType_ = f.type;
    key_ = dialect::bracketName(s_.sortColumn);
  }

  int fieldCount() const override { return int(fields_.size()); }
  QString fieldName(int i) const override { return fields_.value(i).name; }
  FieldType fieldType(int i) const override { return fields_.value(i).type; }

  // Before the count, this fetches page 0 and reports its row count capped at kPageRows, so a
  // caller sees one page until fetchMoreKeys counts the rest.
  std::int64_t recordCount() override {
    if (counted_) return total_;
    if (!firstPage_) firstPage_ = fetch(0);
    return std::min<std::int64_t>(firstPage_->rows, kPageRows);
  }
  // A first page that came back short holds the whole result, so the set is complete without a
  // count.
  bool isComplete() const override { return counted_ || (firstPage_ && firstPage_->rows < kPageRows); }
  // The argument is ignored: every call runs the full grouped count once and then reports success.
  bool fetchMoreKeys(int) override {
    count();
    return true;
  }
  bool remote() const override { return true; }

  bool bof() const override { return pos_ < 0; }
  bool eof() const override { return pos_ >= knownEnd(); }
  void moveFirst() override { moveTo(0); }
  // count() comes first so that the last row's number is known exactly.
  void moveLast() override { moveTo(count() - 1); }
  void moveNext() override { moveTo(pos_ + 1); }
  void movePrevious() override { moveTo(pos_ - 1); }
  // pos_ is kept even when it is out of range, so bof() and eof() report it; a page is fetched
  // only for a row inside the known end.
  void moveTo(std::int64_t p) override {
    pos_ = p;
    if (p < 0 || p >= knownEnd()) return;
    page_ = pageOf(p);
    // For example, a count of 300 and a page at 256 that now returns 30 rows: a move to 290 gives
    // 290-256=34, which is at least 30, so pos_ becomes 300 and eof() holds.
    if (p - page_->first >= page_->rows) pos_ = knownEnd();  // rows went while it looked
  }
  std::int64_t position() const override { return pos_ < 0 || pos_ >= knownEnd() ? -1 : pos_; }

  // Cells are stored row by row. With 3 fields, row 258 on the page starting at 256 reads cell
  // (2*3)+i.
  QVariant value(int i) override {
    if (!page_ || pos_ < page_->first || pos_ >= page_->first + page_->rows)
      throw DbError(QStringLiteral("現在のﾚｺｰﾄﾞがありません。"));
    return page_->cells.value(std::size_t(pos_ - page_->first) * fields_.size() + std::size_t(i));
  }

  // Every row, read in ranges of the groups, so that no answer of the server is larger
  // than a range; on a set of its own, so that the window may go on reading this one.
  std::unique_ptr<TextRows> textRows(const QList<int>& fields) override;
  QString source() const override { return query_; }
  // The reordered query goes back through the opener as a Dynaset, so it becomes a seek set again
  // when it still has a single key.
  std::unique_ptr<RecordSet> resorted(const QString& clause) override {
    return open_(dialect::withOrderBy(query_, clause), RecordSetKind::Dynaset);
  }

 private:
  // first is a multiple of kPageRows and cells holds rows*fieldCount values. rows may be fewer
  // than kPageRows at the end of the result.
  struct Page {
    std::int64_t first = 0;
    std::int64_t rows = 0;
    QVector<QVariant> cells;
  };
  // A group of rows of equal sort key (of the same hour, for a date-time): its key as a
  // literal of the dialect, and where its rows start in the result.
  struct Group {
    QString key;
    std::int64_t start = 0;
  };
  // The condition that starts the rows at group g, and the one that ends them after it.
  QString seekOf(const Group& g) const {
    if (sortType_ != FieldType::DateTime)
      return key_ + (s_.descending ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + g.key;
    return s_.descending ? key_ + QStringLiteral(" <= ") + hourEnd(g.key) : key_ + QStringLiteral(" >= ") + g.key;
  }
  QString untilOf(const Group& g) const {
    if (sortType_ != FieldType::DateTime)
      return key_ + (s_.descending ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) + g.key;
    return s_.descending ? key_ + QStringLiteral(" >= ") + g.key : key_ + QStringLiteral(" <= ") + hourEnd(g.key);
  }
  // Drops the trailing "mm:ss#" (6 characters) and puts "59:59#" in its place, so "#… 13:00:00#"
  // becomes "#… 13:59:59#".
  static QString hourEnd(const QString& hourLiteral) {
    return hourLiteral.left(hourLiteral.size() - 6) + QStringLiteral("59:59#");
  }

  // Before the count and before the first page, kPageRows serves as the end so that the first move
  // still goes on to fetch.
  std::int64_t knownEnd() const {
    if (counted_) return total_;
    return firstPage_ ? firstPage_->rows : kPageRows;
  }

  // The query's own filter is parenthesised so that an OR inside it cannot bind across the added
  // AND.
  QString whereWith(const QString& more) const {
    QStringList parts;
    if (!s_.where.isEmpty()) parts << u'(' + s_.where + u')';
    if (!more.isEmpty()) parts << more;
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
  }
  QString orderBy() const { return QStringLiteral(" ORDER BY ") + key_ + (s_.descending ? QStringLiteral(" DESC") : QString()); }

  // The group starts are running sums of the counts in sort order: counts 5, 3 and 7 give starts
  // 0, 5 and 8 and a total of 15. For date-times, the count is column 2 after day and hour;
  // otherwise it is column 1.
  std::int64_t count() {
    if (counted_) return total_;
    const QString dir = s_.descending ? QStringLiteral(" DESC") : QString();
    const bool byHour = sortType_ == FieldType::DateTime;
    const QString groups = byHour ? QStringLiteral("DateValue(%1), DatePart('h', %1)").arg(key_) : key_;
    const QString q = QStringLiteral("SELECT %1, Count(*) FROM %2%3 GROUP BY %1 ORDER BY 1%4%5")
                          .arg(groups, s_.from, whereWith({}), dir, byHour ? QStringLiteral(", 2") + dir : QString());
    auto rows = run_(q);
    std::vector<Group> found;
    std::int64_t at = 0;
    while (rows->next()) {
      Group g;
      g.start = at;
      if (byHour) {
        const QDate day = rows->raw(0).toDate().isValid() ? rows->raw(0).toDate()
                                                           : QDate::fromString(rows->raw(0).toString().left(10), Qt::ISODate);
        // The hour as logged: a local date-time would lose an hour the local zone skips.
        g.key = dateLiteral(wallClock(day, QTime(rows->raw(1).toInt(), 0)));
        at += rows->raw(2).toLongLong();
      } else {
        g.key = literalOf(rows->raw(0), sortType_);
        at += rows->raw(1).toLongLong();
      }
      found.push_back(std::move(g));
    }
    groups_ = std::move(found);
    total_ = at;
    counted_ = true;
    // Pages fetched before the count came from unseeked or time-window queries, so they are
    // dropped and later pages are fetched by group.
    pages_.clear();
    page_ = nullptr;
    return total_;
  }

  std::shared_ptr<Page> pageOf(std::int64_t row) {
    // Rounds down to a page start: row 600 gives 512.
    const std::int64_t first = row - row % kPageRows;
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if ((*it)->first == first) {
        // A page that is found moves to the front, so the back of the list is always the least
        // recently used page.
        pages_.splice(pages_.begin(), pages_, it);
        return pages_.front();
      }
    // The pre-count first page serves row 0 until a count replaces it.
    if (first == 0 && firstPage_ && !counted_) return firstPage_;
    auto page = fetch(first);
    pages_.push_front(page);
    if (pages_.size() > kPagesHeld) pages_.pop_back();
    return page;
  }

  // The page starting at `first`: the rows from the start of its group on, counted into
  // it, and no further than the group of its last row, so that the server reads the rows
  // of those groups only.
  std::shared_ptr<Page> fetch(std::int64_t first) {
    // A date-time result tries a narrow time window first, so the first page does not need a count
    // of the whole table.
    if (first == 0 && !counted_ && sortType_ == FieldType::DateTime)
      if (auto page = firstByTime()) return page;
    QString seek;
    std::int64_t skip = first;
    // Page 0 needs no seek: a plain LIMIT reads it from the start.
    if (first > 0) rangeOf(first, kPageRows, seek, skip);
    return page(first, seek, skip);
  }

 public:
  // The query of the `rows` rows from `first` on: the condition that keeps them to their
  // groups, and how many rows of the first group come before them.
  void rangeOf(std::int64_t first, std::int64_t rows, QString& seek, std::int64_t& skip) {
    count();
    const auto groupOf = [&](std::int64_t row) {
      auto g = std::upper_bound(groups_.begin(), groups_.end(), row,
                                [](std::int64_t v, const Group& x) { return v < x.start; });
      return g == groups_.begin() ? groups_.end() : g - 1;
    };
    const auto g = groupOf(first), last = groupOf(first + rows - 1);
    seek.clear();
    skip = first;
    if (g == groups_.end()) return;
    seek = seekOf(*g);
    skip = first - g->start;
    if (last != groups_.end()) seek += QStringLiteral(" AND ") + untilOf(*last);
  }
  // fields index this set's selected columns, not the table's.
  QString rangeQuery(const QList<int>& fields, std::int64_t first, std::int64_t rows) {
    QString seek;
    std::int64_t skip = 0;
    rangeOf(first, rows, seek, skip);
    QStringList names;
    for (int f : fields) names << dialect::bracketName(fields_.value(f).name);
    QString q = QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT %5")
                    .arg(names.join(QStringLiteral(", ")), s_.from, whereWith(seek), orderBy())
                    .arg(rows);
    if (skip > 0) q += QStringLiteral(" OFFSET ") + QString::number(skip);
    return q;
  }
  std::unique_ptr<AnswerRows> runDialect(const QString& q) { return run_(q); }
  std::int64_t total() { return count(); }

 private:

  // The first rows by time before the count is known: the rows of the last (or first) hour,
  // day or month, as far as it takes to fill a page, found from the newest (oldest) time.
  std::shared_ptr<Page> firstByTime() {
    auto edge = run_(QStringLiteral("SELECT %1(%2) FROM %3%4")
                         .arg(s_.descending ? QStringLiteral("Max") : QStringLiteral("Min"), key_, s_.from, whereWith({})));
    if (!edge->next() || edge->isNull(0)) return nullptr;
    // Spans of the logged clock: an hour or day that the local zone skips or repeats is
    // still an hour or a day of the log.
    const QDateTime at = wallClockOf(edge->raw(0).toString());
    if (!at.isValid()) return nullptr;
    for (const qint64 span : {3600LL, 86400LL, 31LL * 86400LL}) {
      const QString bound = s_.descending ? key_ + QStringLiteral(" >= ") + dateLiteral(at.addSecs(-span))
                                          : key_ + QStringLiteral(" <= ") + dateLiteral(at.addSecs(span));
      auto p = page(0, bound, 0);
      if (p->rows == kPageRows) return p;
    }
    return nullptr;
  }

  // page->first is the row number the caller asked for, while the OFFSET counts from the start of
  // the seeked group.
  std::shared_ptr<Page> page(std::int64_t first, const QString& seek, std::int64_t skip) {
    QStringList names;
    for (const FieldDef& f : fields_) names << dialect::bracketName(f.name);
    QString q = QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT %5")
                    .arg(names.join(QStringLiteral(", ")), s_.from, whereWith(seek), orderBy())
                    .arg(kPageRows);
    if (skip > 0) q += QStringLiteral(" OFFSET ") + QString::number(skip);
    auto rows = run_(q);
    auto page = std::make_shared<Page>();
    page->first = first;
    const int n = int(fields_.size());
    while (rows->next()) {
      for (int c = 0; c < n; ++c) page->cells << rows->raw(c);
      ++page->rows;
    }
    return page;
  }

  QString query_;
  Shape s_;
  DialectRunner run_;
  SetOpener open_;
  // Kept so that textRows can build an identical, independent set.
  QVector<FieldDef> fieldsAll_;  // the table's
  QVector<FieldDef> fields_;
  FieldType sortType_ = FieldType::Text;
  QString key_;
  bool counted_ = false;
  std::int64_t total_ = 0;
  std::vector<Group> groups_;
  // Page 0 as read before the count; it feeds recordCount and isComplete.
  std::shared_ptr<Page> firstPage_;
  std::list<std::shared_ptr<Page>> pages_;
  // The page of the current row; this reference keeps it alive even after it leaves pages_.
  std::shared_ptr<Page> page_;
  // -1 before the first move, which makes bof() true.
  std::int64_t pos_ = -1;
};

// The rows of a seek set in ranges of kChunkRows, each its own query.
class ChunkedTextRows : public TextRows {
 public:
  static constexpr std::int64_t kChunkRows = 65536;

  // The total is counted up front with one grouped query, and next() stops there.
  ChunkedTextRows(std::unique_ptr<SeekSet> set, QList<int> fields)
      : set_(std::move(set)), fields_(std::move(fields)), texts_(std::size_t(fields_.size())) {
    total_ = set_->total();
  }
  int fieldCount() const override { return int(fields_.size()); }
  QString fieldName(int i) const override { return set_->fieldName(fields_.at(i)); }
  std::int64_t known() const override { return total_; }
  // Each chunk is its own seeked query. An empty chunk moves on to the next one, and at_ advances
  // by a full chunk whatever came back.
  bool next() override {
    while (!rows_ || !rows_->next()) {
      if (at_ >= total_) return false;
      rows_ = set_->runDialect(set_->rangeQuery(fields_, at_, kChunkRows));
      at_ += kChunkRows;
    }
    for (qsizetype i = 0; i < fields_.size(); ++i) displayBytes(*rows_, int(i), texts_[std::size_t(i)]);
    return true;
  }
  // The view points into texts_, which the next call to next() overwrites.
  std::string_view text(int i) override { return texts_.at(std::size_t(i)); }

 private:
  std::unique_ptr<SeekSet> set_;
  QList<int> fields_;
  std::vector<std::string> texts_;
  std::unique_ptr<AnswerRows> rows_;
  std::int64_t total_ = 0, at_ = 0;
};

// An empty list means every column; an index outside the selected columns throws.
std::unique_ptr<TextRows> SeekSet::textRows(const QList<int>& fields) {
  QList<int> checked = fields;
  if (checked.isEmpty())
    for (int i = 0; i < fieldCount(); ++i) checked << i;
  for (int f : checked)
    if (f < 0 || f >= fieldCount()) throw DbError(QStringLiteral("列の番号 %1 がありません。").arg(f));
  // A fresh set, so the rows can be read without moving this set's position or pages.
  return std::make_unique<ChunkedTextRows>(std::make_unique<SeekSet>(query_, s_, fieldsAll_, run_, open_), checked);
}

}  // namespace

// The first token after the top-level FROM names the table; a bracketed name is used without its
// brackets.
std::unique_ptr<RecordSet> openSeekSet(const QString& query,
                                       const std::function<QVector<FieldDef>(const QString& table)>& fieldsOf,
                                       DialectRunner run, SetOpener open) {
  std::optional<Shape> shape;
  QVector<FieldDef> fields;
  try {
    const QVector<sx::Tok> t = sx::tokenize(query);
    const int end = sx::statementEnd(t);
    const int from = sx::findTop(t, 0, end, "from");
    if (from >= end) return nullptr;
    const int next = sx::nextSolid(t, from + 1, end);
    if (next >= end) return nullptr;
    // An unknown table gives no fields and so no seek set.
    fields = fieldsOf(t[next].type == sx::T::Bracket ? t[next].value : t[next].text);
    if (fields.isEmpty()) return nullptr;
    shape = shapeOf(query, fields);
  } catch (const DbError&) {
    return nullptr;  // the translation says what is wrong with it
  }
  if (!shape) return nullptr;
  return std::make_unique<SeekSet>(query, std::move(*shape), fields, std::move(run), std::move(open));
}

}  // namespace db::clickhouse
