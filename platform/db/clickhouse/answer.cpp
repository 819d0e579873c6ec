// Reading the server's tab-separated answers.

#include "platform/db/clickhouse/answer.h"

#include <charconv>

namespace db::clickhouse {

// Strips wrapper types layer by layer before matching, so "Nullable(Int64)" reads as Int64 and
// gives Long.
FieldType fieldTypeOf(const QString& serverType) {
  QString t = serverType.trimmed();
  for (const char* wrapper : {"Nullable(", "LowCardinality("}) {
    const QLatin1String w(wrapper);
    while (t.startsWith(w) && t.endsWith(u')')) t = t.mid(w.size(), t.size() - w.size() - 1);
  }
  // Any type starting "DateTime" (with or without a zone) or exactly "Date" is a date-time; types
  // not matched here are text.
  if (t.startsWith(QLatin1String("DateTime")) || t == u"Date") return FieldType::DateTime;
  if (t.startsWith(QLatin1String("Int")) || t.startsWith(QLatin1String("UInt"))) return FieldType::Long;
  if (t.startsWith(QLatin1String("Float")) || t.startsWith(QLatin1String("Decimal"))) return FieldType::Double;
  return FieldType::Text;
}

namespace {

// Undoes the backslash escapes of the tab-separated form; an escaped character without a meaning
// of its own stands for itself, and a backslash at the very end is kept.
void unescape(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c != '\\' || i + 1 == in.size()) {
      out += c;
      continue;
    }
    switch (const char e = in[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'a': out += '\a'; break;
      case 'v': out += '\v'; break;
      default: out += e; break;  // \\ \' and any other escaped character
    }
  }
}

// Splits at every tab, unescaping each name; an empty line gives one empty name.
QStringList splitHeader(const std::string& line) {
  QStringList out;
  std::string field;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', from);
    unescape(std::string_view(line).substr(from, tab == std::string::npos ? std::string::npos : tab - from), field);
    out << QString::fromUtf8(field.data(), qsizetype(field.size()));
    if (tab == std::string::npos) break;
    from = tab + 1;
  }
  return out;
}

}  // namespace

QString tsvField(std::string_view escaped) {
  std::string out;
  unescape(escaped, out);
  return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

// The first line holds column names and the second their server types; their counts must agree.
// fields_ and nulls_ are sized once here and reused for every row.
AnswerRows::AnswerRows(std::unique_ptr<Answer> answer) : answer_(std::move(answer)) {
  std::string names, types;
  if (!readLine(names) || !readLine(types)) throw DbError(QStringLiteral("ｻｰﾊﾞｰの応答に列の見出しがありません。"));
  names_ = splitHeader(names);
  const QStringList typeNames = splitHeader(types);
  if (typeNames.size() != names_.size()) throw DbError(QStringLiteral("ｻｰﾊﾞｰの応答の見出しが読めません。"));
  for (const QString& t : typeNames) types_ << fieldTypeOf(t);
  fields_.resize(std::size_t(names_.size()));
  nulls_.resize(std::size_t(names_.size()));
}

// Looks for a newline in buffer_ from at_; without one it keeps the partial text, fetches the next
// piece from the answer and looks again. An empty piece marks the end, and text left over without
// a newline then throws.
bool AnswerRows::readLine(std::string& line) {
  line.clear();
  for (;;) {
    const qsizetype nl = buffer_.indexOf('\n', at_);
    if (nl >= 0) {
      line.append(buffer_.constData() + at_, std::size_t(nl - at_));
      at_ = nl + 1;
      return true;
    }
    line.append(buffer_.constData() + at_, std::size_t(buffer_.size() - at_));
    buffer_.clear();
    at_ = 0;
    if (ended_) {
      if (!line.empty()) throw DbError(QStringLiteral("ｻｰﾊﾞｰの応答が途中で切れています。"));
      return false;
    }
    buffer_ = answer_->read();
    if (buffer_.isEmpty()) ended_ = true;
  }
}

void AnswerRows::split(const std::string& line) {
  std::size_t from = 0;
  const std::size_t n = fields_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t tab = line.find('\t', from);
    // Each field but the last must end in a tab: a tab missing before the last field, or one more
    // after it, throws.
    if ((tab == std::string::npos) != (i + 1 == n))
      throw DbError(QStringLiteral("ｻｰﾊﾞｰの応答の行が読めません（列の数が違います）。"));
    const std::string_view f = std::string_view(line).substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    // NULL is a bare \N, checked before unescaping, since the text "\N" arrives as \\N.
    nulls_[i] = f == "\\N";
    if (nulls_[i]) fields_[i].clear();
    else unescape(f, fields_[i]);
    from = tab + 1;
  }
}

bool AnswerRows::next() {
  if (!readLine(line_)) return false;
  split(line_);
  return true;
}

// Numbers are read by the column's type; text that does not read as the type falls back.
QVariant AnswerRows::raw(int i) const {
  if (nulls_[std::size_t(i)]) return {};
  const std::string& f = fields_[std::size_t(i)];
  switch (types_[i]) {
    case FieldType::Long: {
      qlonglong v = 0;
      const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
      // Only an integer that fills the whole field is taken; one out of range of qlonglong, such
      // as the largest UInt64, is tried as a double and then kept as text.
      if (r.ec == std::errc() && r.ptr == f.data() + f.size()) return v;
      bool ok = false;
      const double d = QByteArray::fromRawData(f.data(), qsizetype(f.size())).toDouble(&ok);
      return ok ? QVariant(d) : QVariant(QString::fromUtf8(f.data(), qsizetype(f.size())));
    }
    case FieldType::Double: {
      bool ok = false;
      const double d = QByteArray::fromRawData(f.data(), qsizetype(f.size())).toDouble(&ok);
      if (ok) return d;
      break;
    }
    default: break;
  }
  return QString::fromUtf8(f.data(), qsizetype(f.size()));
}

// Leaves `out` empty for NULL.
void displayBytes(const AnswerRows& rows, int i, std::string& out) {
  out.clear();
  if (rows.isNull(i)) return;
  const std::string_view f = rows.field(i);
  const FieldType type = rows.types()[i];
  if (type == FieldType::DateTime && (f.size() == 19 || f.size() == 10) && f[4] == '-' && f[7] == '-') {
    // 2026-12-01 09:05:03 as 2026/12/01 9:05:03.
    out.append(f.substr(0, 4)).append("/").append(f.substr(5, 2)).append("/").append(f.substr(8, 2));
    if (f.size() == 19) {
      out += ' ';
      // Drops a leading zero of the hour, writing 7 characters instead of 8; a date of 10
      // characters is written without a time.
      out.append(f.substr(f[11] == '0' ? 12 : 11, f[11] == '0' ? 7 : 8));
    }
    return;
  }
  // Other types are copied as they are, date-times of other lengths too.
  if (type == FieldType::Double) {
    out = displayText(rows.raw(i), type).toStdString();
    return;
  }
  out.assign(f);
}

}  // namespace db::clickhouse
