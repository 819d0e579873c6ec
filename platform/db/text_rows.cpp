// Display texts read straight from statements, and the plain way of reading any result
// set's rows as texts.

#include "platform/db/sqlite_util.h"

#include <QDate>
#include <QTime>

#include <vector>

namespace db {
namespace detail {
namespace {

bool digits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

int number(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}

// 'YYYY-MM-DD' at p, a valid date.
bool storedDate(const char* p) {
  return digits(p, 4) && p[4] == '-' && digits(p + 5, 2) && p[7] == '-' && digits(p + 8, 2) &&
         QDate::isValid(number(p, 4), number(p + 5, 2), number(p + 8, 2));
}

// The stored forms 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS' as the grid shows them:
// 'YYYY/MM/DD' and 'YYYY/MM/DD H:MM:SS'. False for anything else.
bool storedDateText(const char* p, int n, std::string& out) {
  if ((n != 10 && n != 19) || !storedDate(p)) return false;
  if (n == 19 && !(p[10] == ' ' && digits(p + 11, 2) && p[13] == ':' && digits(p + 14, 2) && p[16] == ':' &&
                   digits(p + 17, 2) && QTime::isValid(number(p + 11, 2), number(p + 14, 2), number(p + 17, 2))))
    return false;
  out.assign(p, std::size_t(n));
  out[4] = '/';
  out[7] = '/';
  if (n == 19 && out[11] == '0') out.erase(11, 1);
  return true;
}

}  // namespace

std::string_view displayUtf8(sqlite3_stmt* s, int column, FieldType type, std::string& scratch) {
  switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_TEXT: {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
      const int n = sqlite3_column_bytes(s, column);
      if (!p) break;
      if (type == FieldType::DateTime && sqlite3_column_type(s, column) == SQLITE_TEXT) {
        if (storedDateText(p, n, scratch)) return scratch;
        if (n == 10 || n == 19) break;  // close to a date: let the value decide
      }
      return {p, std::size_t(n)};
    }
    default: break;
  }
  const QByteArray text = displayText(toValue(rawValue(s, column), type), type).toUtf8();
  scratch.assign(text.constData(), std::size_t(text.size()));
  return scratch;
}

namespace {

// Any set's rows through its own cursor.
class CursorTextRows : public TextRows {
 public:
  CursorTextRows(RecordSet& rs, QList<int> fields) : rs_(rs), fields_(std::move(fields)), texts_(fields_.size()) {}
  int fieldCount() const override { return int(fields_.size()); }
  QString fieldName(int i) const override { return rs_.fieldName(fields_.at(i)); }
  std::int64_t known() const override { return rs_.recordCount(); }
  bool next() override {
    if (started_) {
      rs_.moveNext();
    } else {
      started_ = true;
      if (rs_.bof() && rs_.eof()) return false;
      rs_.moveFirst();
    }
    if (rs_.eof()) return false;
    for (qsizetype i = 0; i < fields_.size(); ++i) texts_[i] = rs_.text(fields_[i]).toUtf8();
    return true;
  }
  std::string_view text(int i) override {
    const QByteArray& t = texts_.at(i);
    return {t.constData(), std::size_t(t.size())};
  }

 private:
  RecordSet& rs_;
  QList<int> fields_;
  QList<QByteArray> texts_;
  bool started_ = false;
};

}  // namespace

QList<int> checkedFields(const RecordSet& rs, const QList<int>& fields) {
  if (fields.isEmpty()) {
    QList<int> all;
    for (int i = 0; i < rs.fieldCount(); ++i) all << i;
    return all;
  }
  for (int f : fields)
    if (f < 0 || f >= rs.fieldCount()) throw DbError(QStringLiteral("列番号 %1 はこの結果にありません。").arg(f));
  return fields;
}

}  // namespace detail

std::unique_ptr<TextRows> RecordSet::textRows(const QList<int>& fields) {
  return std::make_unique<detail::CursorTextRows>(*this, detail::checkedFields(*this, fields));
}

}  // namespace db
