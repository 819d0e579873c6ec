/*
 * Exercises CsvWriter over record sets from a small test database. It checks quoting, column
 * choice and captions, the heading line, encodings, write failures and stops the user asks for.
 * makeTable builds table T with a text, a date-time and a long column; writeAll opens a record set
 * on a query and writes it into a memory buffer, expecting completion. FullDevice refuses writes
 * past a byte limit, and StoppingObserver scripts stop requests that the writer confirms through
 * the prompter.
 */
#include "analyzer/output/csv_writer.h"

#include "common/cp932.h"
#include "platform/db/engine.h"
#include "platform/ui/prompter.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// A table with one column of each kind a grid shows.
std::unique_ptr<db::Database> makeTable(const QString& path, const QList<QString>& names, int numbered = 0) {
  auto database = db::Database::create(path);
  database->createTable(QStringLiteral("T"), {{QStringLiteral("名前"), db::FieldType::Text},
                                              {QStringLiteral("日時"), db::FieldType::DateTime},
                                              {QStringLiteral("件数"), db::FieldType::Long}});
  database->beginTransaction();
  auto app = database->appender(QStringLiteral("T"));
  qint64 n = 0;
  // n is shared by both loops, so named rows come first with 件数 0, 1, … and the numbered pages
  // follow. Each row's time is n hours after 2003-01-05 09:05:07, so the second row gets 10:05:07.
  const auto add = [&](const QString& name) {
    app->bindText(0, name);
    app->bindDateTime(1, QDateTime(QDate(2003, 1, 5), QTime(9, 5, 7)).addSecs(n * 3600));
    app->bindInt64(2, n++);
    app->append();
  };
  for (const QString& name : names) add(name);
  for (int i = 0; i < numbered; ++i) add(QStringLiteral("/page%1.htm").arg(i));
  database->commit();
  return database;
}

// columns lists result-column indexes in output order; headings, when given, replace the field
// names as captions.
CsvOptions shown(QList<int> columns, QStringList headings = {}) {
  CsvOptions o;
  o.columns = std::move(columns);
  o.headings = std::move(headings);
  return o;
}

QByteArray writeAll(db::Database& database, const QString& query, CsvOptions options = {},
                    db::RecordSetKind kind = db::RecordSetKind::Snapshot) {
  auto rs = database.openRecordSet(query, kind);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CsvWriter writer(std::move(options));
  // The writer's error text is streamed only when the check fails, so a broken write shows its
  // reason.
  EXPECT_EQ(writer.write(*rs, buffer), CsvEnd::Completed) << writer.errorString().toStdString();
  return buffer.data();
}

// Takes `limit` bytes, then fails as a full disk does.
class FullDevice : public QBuffer {
 public:
  explicit FullDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

 protected:
  // A whole chunk is refused when it would take the buffer past limit_, so size() never exceeds
  // the limit; with a limit of 0 the very first write fails.
  qint64 writeData(const char* data, qint64 len) override {
    if (size() + len > limit_) {
      setErrorString(QStringLiteral("No space left on device"));
      return -1;
    }
    return QBuffer::writeData(data, len);
  }

 private:
  qint64 limit_;
};

// Asks for a stop before the rows listed in `at` (counted from 1 as written).
class StoppingObserver : public CsvObserver {
 public:
  explicit StoppingObserver(QList<qint64> at) : at_(std::move(at)) {}
  // polls_ counts every poll. A listed poll requests a stop unless stopDeclined has already
  // recorded it, so after a No answer the writing goes on.
  bool stopRequested() override { return at_.contains(++polls_) && !declinedAt_.contains(polls_); }
  void stopDeclined() override { declinedAt_ << polls_; }
  // Public, so a test can check at which polls a stop was declined.
  QList<qint64> declinedAt_;

 private:
  QList<qint64> at_;
  qint64 polls_ = 0;
};

}  // namespace

TEST(CsvWriter, QuotesOnlyWhatNeedsItAndKeepsTheRest) {
  TestEnv env;
  // Each value becomes one row. The expected fields show that commas, double quotes, CR and LF
  // lead to quoting and that quotes are doubled, while blanks, semicolons and tabs pass unchanged.
  struct Case {
    const char* value;
    const char* field;
  } cases[] = {{"plain", "plain"},
               {"", ""},
               {" blanks kept ", " blanks kept "},
               {"a,b", "\"a,b\""},
               {"say \"hi\"", "\"say \"\"hi\"\"\""},
               {"\"", "\"\"\"\""},
               {"two\nlines", "\"two\nlines\""},
               {"cr\r", "\"cr\r\""},
               {"/検索?q=日本,東京", "\"/検索?q=日本,東京\""},
               {"semi;colon\ttab", "semi;colon\ttab"}};
  QList<QString> values;
  for (const Case& c : cases) values << QString::fromUtf8(c.value);
  auto database = makeTable(env.path("q.mdb"), values);

  // The heading caption is quoted by the same rule.
  const QByteArray out = writeAll(*database, "SELECT 名前 FROM T ORDER BY 件数",
                                  shown({0}, {QStringLiteral("名前,URL")}));
  // Rows are ordered by 件数, which makeTable numbers in insertion order, so the expected text is
  // built in cases order with CRLF after every line.
  QByteArray expected = "\"名前,URL\"\r\n";
  for (const Case& c : cases) expected += QByteArray(c.field) + "\r\n";
  EXPECT_EQ(out, expected);
}

TEST(CsvWriter, ShownColumnsAsTheGridShowsThem) {
  TestEnv env;
  auto database = makeTable(env.path("c.mdb"), {"/a.htm", "/b.htm"});
  // The query mixes a text, a date-time, a whole number, a computed ratio and a Null column;
  // default options write every column, with field names as the heading.
  const QString query = QStringLiteral("SELECT 名前, 日時, 件数, 件数 / 4.0 AS 比, Null AS 空 FROM T ORDER BY 件数");

  // Dates come out as yyyy/MM/dd with an unpadded hour, 0/4.0 as 0 and 1/4.0 as 0.25, and Null as
  // an empty field.
  EXPECT_EQ(writeAll(*database, query),
            "名前,日時,件数,比,空\r\n"
            "/a.htm,2003/01/05 9:05:07,0,0,\r\n"
            "/b.htm,2003/01/05 10:05:07,1,0.25,\r\n");
  // A subset in the grid's order, with captions, or without the heading line.
  EXPECT_EQ(writeAll(*database, query, shown({2, 0}, {"ｱｸｾｽ数", "対象URL"})),
            "ｱｸｾｽ数,対象URL\r\n0,/a.htm\r\n1,/b.htm\r\n");
  CsvOptions noHeading = shown({1});
  noHeading.heading = false;
  EXPECT_EQ(writeAll(*database, query, noHeading),
            "2003/01/05 9:05:07\r\n2003/01/05 10:05:07\r\n");
  // An empty result is its heading line alone.
  EXPECT_EQ(writeAll(*database, "SELECT 名前 FROM T WHERE 件数 > 5"), "名前\r\n");

  // A dynaset still collecting its keys is written to its last row.
  auto many = makeTable(env.path("m.mdb"), {}, 5000);
  // Five thousand numbered rows in descending 件数 order: 5000 data lines plus the heading give 5001
  // CRLFs, and /page0.htm, with the lowest count, comes last.
  const QByteArray all = writeAll(*many, "SELECT * FROM T ORDER BY 件数 DESC", shown({0}), db::RecordSetKind::Dynaset);
  EXPECT_EQ(all.count("\r\n"), 5001);
  EXPECT_TRUE(all.endsWith("\r\n/page0.htm\r\n"));

  // A column the result does not hold is refused, not written empty.
  auto rs = database->openRecordSet(query);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Index 7 lies beyond the five result columns.
  CsvWriter bad(shown({0, 7}));
  EXPECT_EQ(bad.write(*rs, buffer), CsvEnd::Failed);
  EXPECT_FALSE(bad.errorString().isEmpty());
}

TEST(CsvWriter, EncodingsConvertWholeValues) {
  TestEnv env;
  auto database = makeTable(env.path("e.mdb"), {"/日本/ｱｲｳ.htm", "x,\"ﾃｽﾄ\""});
  const QString query = QStringLiteral("SELECT 名前, 件数 FROM T ORDER BY 件数");
  // One text serves both encodings: the UTF-8 output must equal its toUtf8 form and the code-page
  // output its cp932::encode form, the quoted value with halfwidth kana included.
  const QString text = QStringLiteral("名前,件数\r\n/日本/ｱｲｳ.htm,0\r\n\"x,\"\"ﾃｽﾄ\"\"\",1\r\n");

  EXPECT_EQ(writeAll(*database, query), text.toUtf8());
  CsvOptions codePage;
  codePage.encoding = CsvEncoding::Cp932;
  const QByteArray sjis = writeAll(*database, query, codePage);
  EXPECT_EQ(sjis, cp932::encode(text));
  EXPECT_TRUE(sjis.contains("/\x93\xfa\x96\x7b/\xb1\xb2\xb3.htm,0\r\n"));  // 日本 in two bytes each, ｱｲｳ in one
}

// Without the code-page converter nothing is written: UTF-8 bytes in a file meant for
// the code page would be read as garbage.
TEST(CsvWriter, NoCodePageConverterWritesNothing) {
  TestEnv env;
  auto database = makeTable(env.path("n.mdb"), {"/日本.htm"});
  // Both writes run while the converter is reported missing, and the switch is cleared again
  // before any check runs.
  cp932::pretendMissing(true);
  auto rs = database->openRecordSet("SELECT 名前 FROM T");
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CsvOptions codePage;
  codePage.encoding = CsvEncoding::Cp932;
  CsvWriter writer(codePage);
  const CsvEnd end = writer.write(*rs, buffer);
  // A UTF-8 writer in the same state completes, which ties the failure to the code-page encoding
  // alone.
  CsvWriter utf8;
  auto again = database->openRecordSet("SELECT 名前 FROM T");
  QBuffer plain;
  plain.open(QIODevice::WriteOnly);
  const CsvEnd plainEnd = utf8.write(*again, plain);
  cp932::pretendMissing(false);
  EXPECT_EQ(end, CsvEnd::Failed);
  EXPECT_TRUE(writer.errorString().contains("CP932")) << writer.errorString().toStdString();
  EXPECT_TRUE(buffer.data().isEmpty());
  EXPECT_EQ(plainEnd, CsvEnd::Completed);  // UTF-8 needs no converter
}

TEST(CsvWriter, AFailedWriteIsReportedNeverSuccess) {
  TestEnv env;
  // Twenty thousand rows produce far more than 100 * 1024 = 102400 bytes, so the first case fails
  // partway through while a limit of 0 fails on the first write.
  auto database = makeTable(env.path("f.mdb"), {}, 20000);
  struct Case {
    qint64 limit;  // bytes the device takes
    const char* what;
  } cases[] = {{100 * 1024, "full in the middle"}, {0, "full at once"}};
  for (const Case& c : cases) {
    auto rs = database->openRecordSet("SELECT * FROM T", db::RecordSetKind::Dynaset);
    FullDevice device(c.limit);
    CsvWriter writer;
    EXPECT_EQ(writer.write(*rs, device), CsvEnd::Failed) << c.what;
    EXPECT_TRUE(writer.errorString().contains("No space left on device")) << writer.errorString().toStdString();
    // FullDevice refuses whole chunks, so the size stays at or below the limit whatever was
    // accepted before the failure.
    EXPECT_LE(device.size(), c.limit);
  }
  // A small result fails in its last write as well.
  auto rs = database->openRecordSet("SELECT 名前 FROM T WHERE 件数 < 3");
  // The heading and three page names already exceed 10 bytes.
  FullDevice tiny(10);
  CsvWriter writer;
  EXPECT_EQ(writer.write(*rs, tiny), CsvEnd::Failed);

  // A buffer that was never opened fails as well, and the writer gives a non-empty reason.
  QBuffer closed;
  EXPECT_EQ(writer.write(*rs, closed), CsvEnd::Failed);
  EXPECT_FALSE(writer.errorString().isEmpty());
}

TEST(CsvWriter, AStopIsConfirmedAndKeepsWhatWasWritten) {
  TestEnv env;
  auto database = makeTable(env.path("s.mdb"), {}, 10);
  auto rs = database->openRecordSet("SELECT 名前 FROM T ORDER BY 件数");
  // ESC after the third row: No goes on; ESC after the fifth: Yes ends the writing.
  env.prompter()
      .expectMessage(QStringLiteral("確認"), ui::ButtonNo, 24)
      .expectMessage(QStringLiteral("確認"), ui::ButtonYes, 24);
  // Polls 3 and 5 request stops. The queued No declines the first and the Yes ends the writing,
  // and rowsWritten counts the five rows already in the buffer.
  StoppingObserver observer({3, 5});
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  CsvWriter writer;
  EXPECT_EQ(writer.write(*rs, buffer, observer), CsvEnd::Stopped);
  EXPECT_EQ(writer.rowsWritten(), 5);
  EXPECT_EQ(observer.declinedAt_, (QList<qint64>{3}));
  EXPECT_EQ(buffer.data(), "名前\r\n/page0.htm\r\n/page1.htm\r\n/page2.htm\r\n/page3.htm\r\n/page4.htm\r\n");
  EXPECT_EQ(env.prompter().asked().first().text, QStringLiteral("出力を中止しますか？"));
}
