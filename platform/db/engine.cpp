// What every engine shares: errors, the texts a grid shows, stored values turned into
// values, and reading any result set's rows as texts.

#include "platform/db/engine.h"
#include "platform/db/engine_detail.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>

#include <cmath>

namespace db {

DbError::DbError(const QString& text, int code) : std::runtime_error(text.toStdString()), text_(text), code_(code) {}

namespace detail {

namespace {

// Callers check the string's length before calling, because the loop reads offsets
// from..from+count-1 without bounds checks.
bool digitsAt(const QString& s, int from, int count) {
  for (int i = from; i < from + count; ++i)
    if (s[i].unicode() < '0' || s[i].unicode() > '9') return false;
  return true;
}
int numberAt(const QString& s, int from, int count) {
  int v = 0;
  for (int i = from; i < from + count; ++i) v = v * 10 + (s[i].unicode() - '0');
  return v;
}
// Matches only the exact stored shape: ten characters, digits, with '-' at offsets 4 and 7.
// Calendar validity is not checked here.
bool isStoredDate(const QString& s) {
  return s.size() == 10 && digitsAt(s, 0, 4) && s[4] == u'-' && digitsAt(s, 5, 2) && s[7] == u'-' && digitsAt(s, 8, 2);
}
bool isStoredDateTime(const QString& s) {
  return s.size() == 19 && isStoredDate(s.left(10)) && s[10] == u' ' && digitsAt(s, 11, 2) && s[13] == u':' &&
         digitsAt(s, 14, 2) && s[16] == u':' && digitsAt(s, 17, 2);
}

}  // namespace

// A text that only has the shape of a stored date, such as month 13, still types as DateTime.
// toValue then hands it back unchanged as a string.
FieldType typeFromValue(const QVariant& raw) {
  switch (raw.typeId()) {
    case QMetaType::LongLong: return FieldType::Long;
    case QMetaType::Double: return FieldType::Double;
    case QMetaType::QString: {
      const QString s = raw.toString();
      return isStoredDate(s) || isStoredDateTime(s) ? FieldType::DateTime : FieldType::Text;
    }
    default: return FieldType::Text;
  }
}

// Only DateTime strings are converted. A full date-time becomes a wallClock() value, a bare date
// becomes a QDate, and anything invalid or of another shape comes back as given.
QVariant toValue(const QVariant& raw, FieldType type) {
  if (type != FieldType::DateTime || raw.typeId() != QMetaType::QString) return raw;
  const QString s = raw.toString();
  if (isStoredDateTime(s)) {
    const QDate d(numberAt(s, 0, 4), numberAt(s, 5, 2), numberAt(s, 8, 2));
    const QTime t(numberAt(s, 11, 2), numberAt(s, 14, 2), numberAt(s, 17, 2));
    if (d.isValid() && t.isValid()) return wallClock(d, t);
  } else if (isStoredDate(s)) {
    const QDate d(numberAt(s, 0, 4), numberAt(s, 5, 2), numberAt(s, 8, 2));
    if (d.isValid()) return d;
  }
  return raw;
}

// Orders by kind first: null, then numbers, then text, then anything else as bytes. Two LongLongs
// compare exactly; any mix with Double compares both as doubles.
int compareRaw(const QVariant& a, const QVariant& b) {
  auto rank = [](const QVariant& v) {
    switch (v.typeId()) {
      case QMetaType::UnknownType: return 0;
      case QMetaType::LongLong:
      case QMetaType::Double: return 1;
      case QMetaType::QString: return 2;
      // A null of any other type ranks with the nulls, so it sorts before every number.
      default: return v.isNull() ? 0 : 3;
    }
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 1) {
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
      const qint64 x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ra == 2) {
    // Compared in place: no copy of either text.
    const int c = QString::compare(*static_cast<const QString*>(a.constData()),
                                   *static_cast<const QString*>(b.constData()), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ra == 3) {
    const QByteArray x = a.toByteArray(), y = b.toByteArray();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return 0;
}

namespace {

// Any set's rows through its own cursor.
class CursorTextRows : public TextRows {
 public:
  // Holds the set by reference, so the set must outlive these rows. texts_ has one slot per chosen
  // field.
  CursorTextRows(RecordSet& rs, QList<int> fields) : rs_(rs), fields_(std::move(fields)), texts_(fields_.size()) {}
  int fieldCount() const override { return int(fields_.size()); }
  QString fieldName(int i) const override { return rs_.fieldName(fields_.at(i)); }
  std::int64_t known() const override { return rs_.recordCount(); }
  // The first call starts at the first row, and a set that is both bof and eof is empty. Later
  // calls advance. Each field of the row is converted to UTF-8 once here, so the views text()
  // returns stay valid until the next call.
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

// An empty list stands for every field in order. Any out-of-range index throws before rows are
// read. Duplicates pass through.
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

// Values arriving as typed Qt values are formatted by type. DateTime strings are converted first
// and shown through a second call; that call ends because the converted value is no longer a
// string.
QString displayText(const QVariant& value, FieldType type) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.typeId()) {
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::LongLong:
    case QMetaType::Int: return QString::number(value.toLongLong());
    case QMetaType::Double: {
      const double d = value.toDouble();
      // Whole doubles print without a fraction: 3.0 gives "3". The 1e15 bound keeps the qint64
      // cast in range. 2.5 and larger values use up to 15 significant digits.
      if (d == double(qint64(d)) && std::abs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 15);
    }
    default: break;
  }
  if (type == FieldType::DateTime && value.typeId() == QMetaType::QString) {
    const QVariant v = detail::toValue(value, type);
    if (v.typeId() != QMetaType::QString) return displayText(v, type);
  }
  return value.toString();
}

QDateTime wallClock(const QDate& day, const QTime& time) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  return QDateTime(day, time, QTimeZone::UTC);
#else
  return QDateTime(day, time, Qt::UTC);
#endif
}

// Only the first 19 characters count, so fractions or zones after the seconds are dropped. A
// shorter text is invalid. Slashes are only rewritten when both are at offsets 4 and 7.
QDateTime wallClockOf(const QString& text) {
  QString s = text.left(19);
  if (s.size() != 19) return {};
  if (s[10] == u'T') s[10] = u' ';
  if (s[4] == u'/' && s[7] == u'/') s[4] = s[7] = u'-';
  const QVariant v = detail::toValue(s, FieldType::DateTime);
  return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

int Database::fieldCount(const QString& table) const { return int(fields(table).size()); }

// Linear scan; the first case-insensitive match wins.
int RecordSet::fieldIndex(const QString& name) const {
  for (int i = 0; i < fieldCount(); ++i)
    if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant RecordSet::value(const QString& name) {
  const int i = fieldIndex(name);
  if (i < 0) throw DbError(QStringLiteral("列 %1 はこの結果にありません。").arg(name));
  return value(i);
}

// An invalid value is stored as NULL. The zero-padded 24-hour text has exactly the shape
// isStoredDateTime accepts, so it reads back as a DateTime.
void RowAppender::bindDateTime(int column, const QDateTime& value) {
  if (!value.isValid()) {
    bindNull(column);
    return;
  }
  bindText(column, value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// The field list is checked before the rows object exists, so a bad index throws here rather than
// on the first next().
std::unique_ptr<TextRows> RecordSet::textRows(const QList<int>& fields) {
  return std::make_unique<detail::CursorTextRows>(*this, detail::checkedFields(*this, fields));
}

}  // namespace db
