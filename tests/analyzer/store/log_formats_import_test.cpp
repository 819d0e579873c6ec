// W3C extended, NCSA and compressed files go into WWW exactly as the server's own
// comma-separated lines of the same requests do.

#include "analyzer/store/import_run.h"
#include "analyzer/store/log_parser.h"
#include "common/cp932.h"
#include "store_fixtures.h"
#include "tests/support/gzip_bytes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// One request's fields, written once, so iisLog and w3cLog can give the same requests in two
// formats.
struct Req {
  const char* client;
  const char* user;
  QDateTime local;  // the server's wall-clock time
  const char *site, *computer, *serverIp;
  int timeTaken, bytesIn, bytesOut;
  const char *status, *win32, *method, *url, *query;
};

// Requests are built in Tokyo time, and importFiles sets the same zone in the session. The UTC
// times in the W3C file must then come back to the same wall clock as the comma-separated lines.
const QTimeZone kTokyo("Asia/Tokyo");

std::vector<Req> requests() {
  // at(d, h, m, s) gives that Tokyo time on March d, 2001.
  const auto at = [](int d, int h, int m, int s) { return QDateTime(QDate(2001, 3, d), QTime(h, m, s), kTokyo); };
  return {
      {"192.168.1.5", "-", at(20, 7, 55, 20), "W3SVC1", "WEB1", "192.168.1.2", 4502, 163, 3223, "200", "0", "GET",
       "/index.htm", "-"},
      {"10.0.0.1", "taro", at(20, 23, 59, 59), "W3SVC1", "WEB1", "192.168.1.2", 10, 20, 30, "404", "2", "POST",
       "/cgi/a.asp", "a=1&b=2"},
      // 20:30 UTC on the 20th is 05:30 on the 21st in Tokyo.
      {"2001:db8::1", "-", at(21, 5, 30, 0), "W3SVC2", "WEB2", "192.168.1.3", 0, 300, 0, "304", "0", "GET",
       "/img/logo.gif", "-"},
      {"172.16.0.9", "-", at(21, 12, 0, 1), "W3SVC1", "WEB1", "192.168.1.2", 7, 8, 9, "500", "64", "HEAD", "/x.htm",
       "q=%E3%81%82"},
  };
}

// One comma-separated line per request: local date as M/d/yyyy, time as H:mm:ss, a trailing comma,
// then CRLF.
QByteArray iisLog(const std::vector<Req>& reqs) {
  QByteArray out;
  for (const Req& r : reqs)
    out += QString::asprintf("%s, %s, %s, %s, %s, %s, %s, %d, %d, %d, %s, %s, %s, %s, %s,\r\n", r.client, r.user,
                             qPrintable(r.local.toString("M/d/yyyy")), qPrintable(r.local.toString("H:mm:ss")),
                             r.site, r.computer, r.serverIp, r.timeTaken, r.bytesIn, r.bytesOut, r.status, r.win32,
                             r.method, r.url, r.query)
               .toUtf8();
  return out;
}

// The same requests in W3C form, in UTC; the second half under other, reordered fields.
QByteArray w3cLog(const std::vector<Req>& reqs) {
  // Header lines, then a #Fields line that fixes the column order for the lines that follow.
  QByteArray out = "#Software: Microsoft Internet Information Services 5.0\r\n#Version: 1.0\r\n#Date: 2001-03-20 00:00:00\r\n"
                   "#Fields: date time s-sitename s-computername s-ip cs-method cs-uri-stem cs-uri-query sc-status "
                   "sc-win32-status sc-bytes cs-bytes time-taken c-ip cs-username\r\n";
  for (std::size_t i = 0; i < reqs.size(); ++i) {
    const Req& r = reqs[i];
    // W3C lines carry UTC, so the importer has to convert them back to Tokyo.
    const QDateTime utc = r.local.toUTC();
    const QByteArray date = utc.toString("yyyy-MM-dd").toUtf8(), time = utc.toString("HH:mm:ss").toUtf8();
    // At i == size/2 (2 of the four requests) a new #Fields line changes the order. Requests 0 and
    // 1 use the first order, 2 and 3 the second.
    if (i == reqs.size() / 2)
      out += "#Fields: c-ip cs-username time date cs-uri-stem cs-uri-query cs-method sc-status sc-win32-status s-ip "
             "s-computername s-sitename time-taken sc-bytes cs-bytes\r\n";
    if (i < reqs.size() / 2)
      out += QString::asprintf("%s %s %s %s %s %s %s %s %s %s %d %d %d %s %s\r\n", date.constData(), time.constData(),
                               r.site, r.computer, r.serverIp, r.method, r.url, r.query, r.status, r.win32, r.bytesOut,
                               r.bytesIn, r.timeTaken, r.client, r.user)
                 .toUtf8();
    else
      out += QString::asprintf("%s %s %s %s %s %s %s %s %s %s %s %s %d %d %d\r\n", r.client, r.user, time.constData(),
                               date.constData(), r.url, r.query, r.method, r.status, r.win32, r.serverIp, r.computer,
                               r.site, r.timeTaken, r.bytesOut, r.bytesIn)
                 .toUtf8();
  }
  return out;
}

struct Imported {
  RunResult run;
  QStringList rows;
};

// Each call imports into a fresh session set to Asia/Tokyo, so rows from different files can be
// compared directly.
Imported importFiles(TestEnv& env, const QStringList& files) {
  Session s = fixture::session(env);
  s.prefs.timeZone = QStringLiteral("Asia/Tokyo");
  fixture::Observer o;
  Imported out;
  out.run = GetLogText(s, files, o);
  out.rows = fixture::rows(s.workDbPath());
  return out;
}

TEST(LogFormats, W3cRowsEqualTheServersOwnLinesColumnByColumn) {
  TestEnv env;
  const auto reqs = requests();
  const Imported iis = importFiles(env, {env.writeFile("in010320.log", iisLog(reqs))});
  TestEnv other;
  // A separate TestEnv gives this import its own work database.
  const Imported w3c = importFiles(other, {other.writeFile("ex010320.log", w3cLog(reqs))});
  ASSERT_EQ(iis.rows.size(), int(reqs.size()));
  EXPECT_EQ(w3c.run.end, RunEnd::Completed);
  EXPECT_EQ(w3c.rows, iis.rows);
  // The third request, written as 20:30 UTC, is stored as 05:30 on the 21st, and status 304 gets
  // its label.
  EXPECT_EQ(iis.rows[2], "2001:db8::1|-|2001-03-21 05:30:00|W3SVC2|WEB2|192.168.1.3|0|300|0|304(変更無)|0|GET|/img/logo.gif|-")
      << iis.rows[2].toStdString();
}

TEST(LogFormats, FieldsAFileDoesNotHaveAreDashesAndZeros) {
  TestEnv env;
  const Imported w3c = importFiles(
      env, {env.writeFile("ex.log", "#Version: 1.0\n#Fields: time c-ip cs-uri-stem sc-status date\n"
                                    "03:00:00 1.2.3.4 /a+b.htm 200 2001-03-20\n")});
  ASSERT_EQ(w3c.rows.size(), 1);
  // A W3C file with only a few fields. The missing texts become "-" and the missing numbers 0.
  // 03:00 UTC is stored as 12:00 in Tokyo, and "/a+b.htm" keeps its '+'.
  EXPECT_EQ(w3c.rows[0], "1.2.3.4|-|2001-03-20 12:00:00|-|-|-|0|0|0|200(正常)|-|-|/a+b.htm|-");
}

TEST(LogFormats, MixedKindsInOneImportAndNcsaKeepsItsWallClock) {
  TestEnv env;
  const auto reqs = requests();
  const QString iis = env.writeFile("in.log", iisLog(reqs));
  const QString w3c = env.writeFile("ex.log", w3cLog(reqs));
  const QString ncsa = env.writeFile(
      "access.log",
      "1.2.3.4 - - [20/Mar/2001:07:55:20 +0000] \"GET /a.htm?x=1 HTTP/1.0\" 200 12 \"-\" \"Mozilla (\\\"x\\\")\"\n"
      "5.6.7.8 - jiro [21/Mar/2001:00:00:01 -0500] \"GET /b\\\"c.htm HTTP/1.1\" 404 - \"http://r/\" \"agent\"\n");
  const Imported all = importFiles(env, {iis, w3c, ncsa});
  EXPECT_EQ(all.run.end, RunEnd::Completed);
  // Rows follow file order: 4 from the comma-separated file, 4 from W3C, then the NCSA lines as
  // rows 8 and 9.
  ASSERT_EQ(all.rows.size(), 2 * int(reqs.size()) + 2);
  // NCSA keeps the written wall clock: 07:55:20 +0000 is stored as 07:55:20, not moved to Tokyo.
  // The request splits into GET, "/a.htm" and "x=1", and 12 becomes bytesOut.
  EXPECT_EQ(all.rows[8], "1.2.3.4|-|2001-03-20 07:55:20|-|-|-|0|0|12|200(正常)|-|GET|/a.htm|x=1");
  // The "-0500" time also stays 00:00:01. The escaped quote in the URL is stored as a plain quote,
  // and the "-" byte count becomes 0.
  EXPECT_EQ(all.rows[9], "5.6.7.8|jiro|2001-03-21 00:00:01|-|-|-|0|0|0|404(存在しないﾘｿｰｽ)|-|GET|/b\"c.htm|-")
      << all.rows[9].toStdString();
}

TEST(LogFormats, ABrokenLineOfAnyKindIsARowErrorWithItsPlace) {
  TestEnv env;
  const QString early = env.writeFile("ex.log", "#Software: x\n2001-03-20 03:00:00 1.2.3.4 /a\n"
                                                "#Fields: date time c-ip cs-uri-stem\n2001-03-20 03:00:00 1.2.3.4 /a\n"
                                                "2001-03-20 03:00:00 1.2.3.4\n");
  const QString ncsa = env.writeFile("n.log", "1.2.3.4 - - [20/Mar/2001:07:55:20 +0000] \"GET / HTTP/1.0\" 200 1\n"
                                              "1.2.3.4 - - [20/Mar/2001:07:55:20 +0000] GET\n");
  for (int i = 0; i < 3; ++i) env.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  const Imported out = importFiles(env, {early, ncsa});
  EXPECT_EQ(out.rows.size(), 2);
  const auto& asked = env.prompter().asked();
  ASSERT_EQ(asked.size(), 3);
  EXPECT_TRUE(asked[0].text.startsWith(early + " 2行目: ")) << asked[0].text.toStdString();
  EXPECT_TRUE(asked[0].text.contains("#Fields:"));
  EXPECT_TRUE(asked[1].text.startsWith(early + " 5行目: ")) << asked[1].text.toStdString();
  EXPECT_TRUE(asked[2].text.startsWith(ncsa + " 2行目: ")) << asked[2].text.toStdString();
}

TEST(LogFormats, CompressedFilesImportAsTheirTextAndATruncatedOneKeepsItsRows) {
  TestEnv env;
  QByteArray text;
  for (int i = 0; i < 30000; ++i) text += fixture::line("1.1.1.1", "1/2/03", "0:00:00", ("/p" + std::to_string(i)).c_str());
  const Imported plain = importFiles(env, {env.writeFile("ex.log", text)});
  TestEnv packedEnv;
  const QByteArray packed = gzipBytes(text);
  // The gzip copy of the same 30000 lines gives the same rows and is not counted as partly read.
  const Imported unpacked = importFiles(packedEnv, {packedEnv.writeFile("ex.log.gz", packed)});
  EXPECT_EQ(unpacked.rows, plain.rows);
  EXPECT_EQ(unpacked.run.filesPartial, 0);

  // Zero bytes after the last member (a copy padded to whole blocks) are no damage.
  TestEnv paddedEnv;
  // 10000 zero bytes after the gzip member raise no prompt and do not mark the file partial.
  const Imported padded = importFiles(paddedEnv, {paddedEnv.writeFile("ex.log.gz", packed + QByteArray(10000, '\0'))});
  EXPECT_TRUE(paddedEnv.prompter().asked().isEmpty());
  EXPECT_EQ(padded.run.filesPartial, 0);
  EXPECT_EQ(padded.rows, plain.rows);

  TestEnv cutEnv;
  // Only two thirds of the compressed bytes are kept. After one "truncated" prompt answered
  // Ignore, the rows read before the cut stay as a prefix of the full rows. The file counts as
  // taken and as partly read.
  const QString cut = cutEnv.writeFile("cut.log.gz", packed.left(packed.size() * 2 / 3));
  cutEnv.prompter().expectMessage("実行時ｴﾗｰが発生しました", ui::ButtonIgnore, 32);
  const Imported damaged = importFiles(cutEnv, {cut});
  ASSERT_EQ(cutEnv.prompter().asked().size(), 1);
  EXPECT_TRUE(cutEnv.prompter().asked()[0].text.contains("truncated")) << cutEnv.prompter().asked()[0].text.toStdString();
  EXPECT_GT(damaged.rows.size(), 1000);
  EXPECT_LT(damaged.rows.size(), 30000);
  EXPECT_EQ(damaged.rows, plain.rows.mid(0, damaged.rows.size()));
  EXPECT_EQ(damaged.run.filesTaken, 1);
  EXPECT_EQ(damaged.run.filesPartial, 1);  // read, but only in part
}

}  // namespace

namespace {

TEST(LogFormats, Utf8W3cTextsAndCodePageNcsaTextsBothReadRight) {
  TestEnv env;
  const QString w3c = env.writeFile(
      "u_ex.log", QByteArray("\xEF\xBB\xBF#Software: x\r\n#Fields: date time c-ip cs-username cs-uri-stem sc-status\r\n") +
                      QStringLiteral("2001-03-20 03:00:00 1.2.3.4 山田 /日本語/ページ.htm 200\r\n").toUtf8());
  const QString ncsa = env.writeFile(
      "access.log", cp932::encode(QStringLiteral(
                        "5.6.7.8 - 鈴木 [20/Mar/2001:12:00:00 +0900] \"GET /資料.htm HTTP/1.0\" 200 5\n")));
  // A UTF-8 W3C file with a byte-order mark and an NCSA file in the code page. The W3C 03:00 UTC
  // is stored as 12:00, and the NCSA 12:00 +0900 stays 12:00. User names and URLs come through
  // unchanged in both.
  const Imported out = importFiles(env, {w3c, ncsa});
  ASSERT_EQ(out.rows.size(), 2);
  EXPECT_EQ(out.rows[0], "1.2.3.4|山田|2001-03-20 12:00:00|-|-|-|0|0|0|200(正常)|-|-|/日本語/ページ.htm|-")
      << out.rows[0].toStdString();
  EXPECT_EQ(out.rows[1], "5.6.7.8|鈴木|2001-03-20 12:00:00|-|-|-|0|0|5|200(正常)|-|GET|/資料.htm|-")
      << out.rows[1].toStdString();
}

}  // namespace
