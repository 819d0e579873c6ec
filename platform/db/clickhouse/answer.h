#pragma once
// Answers in the server's tab-separated form with names and types: the header, then one
// row at a time, each field unescaped, and the field types as the engine's own.

#include "platform/db/clickhouse/http_link.h"
#include "platform/db/engine.h"

#include <QByteArray>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <string>
#include <vector>

namespace db::clickhouse {

// The engine's field type of a server type ("Nullable(DateTime('UTC'))" is DateTime).
FieldType fieldTypeOf(const QString& serverType);

class AnswerRows {
 public:
  // Reads the two header lines; throws DbError when the answer is not of this form.
  explicit AnswerRows(std::unique_ptr<Answer> answer);

  int fieldCount() const { return int(names_.size()); }
  const QStringList& names() const { return names_; }
  const QVector<FieldType>& types() const { return types_; }

  // Moves to the next row; false after the last.
  bool next();
  // Field i of the current row, unescaped; valid until next().
  std::string_view field(int i) const { return fields_[std::size_t(i)]; }
  bool isNull(int i) const { return nulls_[std::size_t(i)]; }
  // The value as the file engine keeps it: numbers as numbers, date-times and texts as
  // text, NULL as a null value.
  QVariant raw(int i) const;

 private:
  bool readLine(std::string& line);
  void split(const std::string& line);

  std::unique_ptr<Answer> answer_;
  QByteArray buffer_;
  qsizetype at_ = 0;
  bool ended_ = false;
  QStringList names_;
  QVector<FieldType> types_;
  std::string line_;
  std::vector<std::string> fields_;
  std::vector<bool> nulls_;
};

// A field of the server's TabSeparated form as the text it stands for.
QString tsvField(std::string_view escaped);

// A grid's text of field i of the current row (displayText), in UTF-8.
void displayBytes(const AnswerRows& rows, int i, std::string& out);

}  // namespace db::clickhouse
