// A server's result sets.

#include "platform/db/clickhouse/server_sets.h"

namespace db::clickhouse {
namespace {

class StreamTextRows : public TextRows {
 public:
  // texts_ is sized from fields_, so this relies on fields_ being declared before texts_.
  // Otherwise it would read the size of a list not yet built.
  StreamTextRows(std::unique_ptr<AnswerRows> rows, QList<int> fields)
      : rows_(std::move(rows)), fields_(std::move(fields)), texts_(std::size_t(fields_.size())) {}
  int fieldCount() const override { return int(fields_.size()); }
  // The i-th chosen field maps to the answer column fields_[i]. An index past the answer's names
  // yields an empty name.
  QString fieldName(int i) const override { return rows_->names().value(fields_.at(i)); }
  // Counts the rows read so far, not the answer's total, which a stream cannot know until its end.
  std::int64_t known() const override { return read_; }
  bool next() override {
    if (!rows_->next()) return false;
    ++read_;
    // Each row refills one string per chosen field in texts_. text(i) views that string, so a view
    // should be used before the next call to next().
    for (qsizetype i = 0; i < fields_.size(); ++i) displayBytes(*rows_, fields_[i], texts_[std::size_t(i)]);
    return true;
  }
  std::string_view text(int i) override { return texts_.at(std::size_t(i)); }

 private:
  std::unique_ptr<AnswerRows> rows_;
  QList<int> fields_;
  std::vector<std::string> texts_;
  std::int64_t read_ = 0;
};

// The answer's header is known at once; its rows go to a text reader as they come, or
// into memory when a cursor needs them.
class PlainSet : public RecordSet {
 public:
  // The query runs once here, so the header (names and types) is known at once. The answer stays
  // in pending_ for whichever reader comes first.
  PlainSet(Runner run, QString sql, QString source, RecordSetKind kind, detail::MemorySet::Reopen reopen)
      : run_(std::move(run)), sql_(std::move(sql)), source_(std::move(source)), kind_(kind), reopen_(std::move(reopen)) {
    pending_ = run_(sql_);
    names_ = pending_->names();
    types_ = pending_->types();
  }

  int fieldCount() const override { return int(names_.size()); }
  QString fieldName(int i) const override { return names_.value(i); }
  FieldType fieldType(int i) const override { return types_.value(i, FieldType::Text); }
  std::int64_t recordCount() override { return whole().recordCount(); }
  // bof, eof and position never load rows. Before a cursor has read the answer they report false,
  // false and -1.
  bool bof() const override { return held_ ? held_->bof() : false; }
  bool eof() const override { return held_ ? held_->eof() : false; }
  void moveFirst() override { whole().moveFirst(); }
  void moveLast() override { whole().moveLast(); }
  void moveNext() override { whole().moveNext(); }
  void movePrevious() override { whole().movePrevious(); }
  void moveTo(std::int64_t p) override { whole().moveTo(p); }
  std::int64_t position() const override { return held_ ? held_->position() : -1; }
  QVariant value(int i) override { return whole().value(i); }
  QString source() const override { return source_; }
  std::unique_ptr<RecordSet> resorted(const QString& clause) override { return whole().resorted(clause); }

  std::unique_ptr<TextRows> textRows(const QList<int>& fields) override {
    const QList<int> checked = detail::checkedFields(*this, fields);
    if (held_) return held_->textRows(checked);
    // The pending answer serves only one reader. A second textRows call, or whole() after a
    // textRows call, runs sql_ on the server again.
    std::unique_ptr<AnswerRows> rows = pending_ ? std::move(pending_) : run_(sql_);
    return std::make_unique<StreamTextRows>(std::move(rows), checked);
  }

 private:
  // The first cursor call reads every row into DenseData, row after row. With 3 columns, row 2's
  // cells sit at 6..8. Later calls reuse held_.
  RecordSet& whole() {
    if (held_) return *held_;
    std::unique_ptr<AnswerRows> rows = pending_ ? std::move(pending_) : run_(sql_);
    auto data = std::make_shared<detail::DenseData>();
    data->columns = rows->fieldCount();
    while (rows->next())
      for (int c = 0; c < data->columns; ++c) data->cells.push_back(rows->raw(c));
    held_ = std::make_unique<detail::MemorySet>(std::move(data), names_, types_, kind_, source_, reopen_);
    return *held_;
  }

  Runner run_;
  QString sql_, source_;
  RecordSetKind kind_;
  detail::MemorySet::Reopen reopen_;
  std::unique_ptr<AnswerRows> pending_;
  std::unique_ptr<RecordSet> held_;
  QStringList names_;
  QVector<FieldType> types_;
};

}  // namespace

std::unique_ptr<RecordSet> openPlainSet(const Runner& run, const QString& sql, const QString& source,
                                        RecordSetKind kind, detail::MemorySet::Reopen reopen) {
  return std::make_unique<PlainSet>(run, sql, source, kind, std::move(reopen));
}

std::unique_ptr<RecordSet> openCrossTabSet(const Runner& run, const dialect::to_clickhouse::Translation& t,
                                           const QString& source, RecordSetKind kind, detail::MemorySet::Reopen reopen) {
  // The translated query runs at once. next copies one answer row into the caller's vector and
  // returns false at the end.
  std::unique_ptr<AnswerRows> rows = run(t.sql);
  const int columns = rows->fieldCount();
  const auto next = [&](QVector<QVariant>& row) {
    if (!rows->next()) return false;
    row.resize(columns);
    for (int c = 0; c < columns; ++c) row[c] = rows->raw(c);
    return true;
  };
  const dialect::syntax::CrossTabParts& p = t.parts;
  // The translation selects items, then keys, then the pivot, then the cell. With 2 items and 1
  // key, the pivot is column 3.
  const int pivotCol = int(p.itemNames.size()) + int(p.keys.size());
  QVector<std::optional<FieldType>> declared;
  for (FieldType type : rows->types()) declared << type;
  // If the answer has no column at pivotCol, the default type is not DateTime, so the pivot is not
  // taken as a date.
  const bool pivotIsDate = rows->types().value(pivotCol) == FieldType::DateTime;
  const detail::CrossTabShape shape{p.itemNames, p.itemCombine, int(p.keys.size()), t.orderClause};
  // A folded cross tab is held in memory, so a Table kind is passed on as Snapshot.
  return detail::foldCrossTab(shape, next, pivotIsDate, declared, source,
                              kind == RecordSetKind::Table ? RecordSetKind::Snapshot : kind, std::move(reopen));
}

}  // namespace db::clickhouse
