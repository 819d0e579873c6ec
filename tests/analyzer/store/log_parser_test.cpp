#include "analyzer/store/log_parser.h"
#include "common/cp932.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string str(std::string_view v) { return std::string(v); }

struct SplitCase {
  const char* line;
  std::vector<std::pair<int, const char*>> expect;  // field index -> text
};

TEST(GetWebItem, SplitsFieldsAsTheLogFormatLaysThemOut) {
  const std::vector<SplitCase> cases = {
      {"192.168.1.5, -, 03/20/2001, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, /index.htm, -,",
       {{0, "192.168.1.5"}, {1, "-"}, {2, "03/20/2001"}, {3, "7:55:20"}, {10, "200"}, {11, "0"}, {13, "/index.htm"},
        {14, "-"}}},
      // parameters with commas inside, after the fourteenth comma
      {"1.2.3.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, /q.asp, a=1,b=2,", {{14, "a=1,b=2"}}},
      // sixteen fields: everything after the fourteenth comma is the parameters
      {"1.2.3.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, /q.asp, x=1, extra,", {{14, "x=1, extra"}}},
      // empty pieces and "-," pairs inside the parameters collapse
      {"1.2.3.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, /q.asp, a=1,,b=-,c,", {{14, "a=1b=-c"}}},
      // a comma in the URL ends the URL there; the rest belongs to the parameters
      {"1.2.3.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, /a,b.htm, -,", {{13, "/a"}, {14, "b.htm, -"}}},
      // a user name with blanks keeps its inner blanks
      {"10.0.0.1, DOMAIN\\John  Smith , 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, /, -,",
       {{1, "DOMAIN\\John  Smith"}}},
      // IPv6 clients hold colons, not commas
      {"2001:db8::1, -, 1/2/03, 0:00:00, S, W, ::1, 1, 2, 3, 200, 0, GET, /, -,", {{0, "2001:db8::1"}, {6, "::1"}}},
      // fewer than fifteen fields: the missing ones stay empty
      {"1.2.3.4, -, 1/2/03", {{2, "1/2/03"}, {3, ""}, {13, ""}, {14, ""}}},
      // tabs and blanks around pieces are trimmed
      {"1.2.3.4,\t-\t, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3,  200 , 0, GET, /, -,", {{1, "-"}, {10, "200"}}},
  };
  store::UrlFilter none(0, {QString()});
  store::LogItem item;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(store::GetWebItem(c.line, none, item));
    for (const auto& [i, text] : c.expect) EXPECT_EQ(str(item.field[i]), text) << "field " << i;
  }
}

TEST(GetWebItem, UrlFilterModes) {
  struct Case {
    int mode;
    QString hpc;
    const char* url;
    bool dropped;
  } cases[] = {
      {1, "", "/img/Logo.Gif", true},      // case is ignored
      {1, "", "/gifts/index.htm", false},  // ".GIF" with its dot is not in it
      {1, "", "/a.gif.txt", true},         // anywhere in the URL
      {1, "", "", false},                  // an empty URL is never dropped
      {3, "htm,html", "/a.html", false},
      {3, "htm,html", "/b.htm/x", false},
      {3, "htm,html", "/c.asp", true},
      {2, "", "/c.asp", false},            // an empty extension list drops nothing
      {2, "asp,cgi", "/X.CGI?a", true},
  };
  store::LogItem item;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const QStringList list = NotExtList(c.mode, c.hpc, c.hpc, {});
    const store::UrlFilter filter(c.mode, list);
    const std::string line = std::string("1.2.3.4, -, 1/2/03, 0:00:00, S, W, 1.1.1.1, 1, 2, 3, 200, 0, GET, ") + c.url + ", -,";
    EXPECT_EQ(!store::GetWebItem(line, filter, item), c.dropped);
    EXPECT_EQ(ChkNotExt(c.mode, list, QString::fromLatin1(c.url)), c.dropped);
  }
}

TEST(GetWebItem, FilterMatchesFullWidthUrlsThroughTheirText) {
  const QStringList list = NotExtList(2, QStringLiteral("gif"), QString(), {});
  const store::UrlFilter filter(2, list);
  const QByteArray url = cp932::encode(QStringLiteral("/画像/ロゴ.GIF"));
  EXPECT_TRUE(filter.drops(std::string_view(url.constData(), size_t(url.size()))));
  // "ア" is 0x83 0x41: its second byte is an "A" that must not be matched alone
  const store::UrlFilter a(2, {QStringLiteral("A")});
  const QByteArray kana = cp932::encode(QStringLiteral("/ア"));
  EXPECT_FALSE(a.drops(std::string_view(kana.constData(), size_t(kana.size()))));
}

TEST(NotExtList, BuildsTheListOfEachMode) {
  EXPECT_EQ(NotExtList(0, "x", "y", {}), QStringList{QString()});
  EXPECT_EQ(NotExtList(1, "", "", {}),
            (QStringList{".GIF", ".JPG", ".JPEG", ".PNG", ".BMP"}));
  EXPECT_EQ(NotExtList(2, "gif, jpg", "", {}), (QStringList{".gif", ". jpg"}));  // pieces are not trimmed
  EXPECT_EQ(NotExtList(3, "", "htm,html,asp,pl,cgi", {}), (QStringList{".htm", ".html", ".asp", ".pl", ".cgi"}));
  EXPECT_EQ(NotExtList(2, "", "", {}), QStringList{QString()});
  EXPECT_EQ(NotExtList(7, "", "", {"keep"}), QStringList{"keep"});

  Session s;
  s.prefs.notExtFlg = 3;
  s.prefs.homePageExts = "htm";
  GetNotExtList(s);
  EXPECT_EQ(s.notExtList, QStringList{".htm"});
}

TEST(ConvertDateTime, MonthDayYearAndTime) {
  struct Case {
    const char* date;
    const char* time;
    const char* want;  // nullptr: does not convert
  } cases[] = {
      {"03/20/2001", "7:55:20", "2001-03-20 07:55:20"},
      {"3/20/01", "23:59:59", "2001-03-20 23:59:59"},
      {"1/2/29", "0:00:00", "2029-01-02 00:00:00"},
      {"1/2/30", "0:00:00", "1930-01-02 00:00:00"},
      {"12/31/99", "12:00", "1999-12-31 12:00:00"},
      {"2/29/2004", "1:02:03", "2004-02-29 01:02:03"},
      {"2001-03-20", "07:55:20", "2001-03-20 07:55:20"},
      {"2/29/2001", "1:02:03", nullptr},
      {"13/01/2001", "0:00:00", nullptr},
      {"03/20/2001", "24:00:00", nullptr},
      {"03/20/2001", "7:60:00", nullptr},
      {"03/20/201", "7:00:00", nullptr},
      {"20.03.2001", "7:00:00", nullptr},
      {"", "", nullptr},
      {"abc", "7:00:00", nullptr},
      {"03/20/2001", "7:00:00 PM", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    char out[19];
    const bool ok = store::convertDateTime(c.date, c.time, out);
    EXPECT_EQ(ok, c.want != nullptr);
    if (ok && c.want) {
      EXPECT_EQ(std::string(out, 19), c.want);
    }
  }
}

TEST(ConvertNumber, SixtyFourBitWholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {
      {"4502", true, 4502},
      {"3000000000", true, 3000000000LL},  // above 2^31
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-1", true, -1},
      {"", false, 0},
      {"-", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t v = 0;
    EXPECT_EQ(store::convertNumber(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(StatusText, MapsKnownCodesOnly) {
  EXPECT_EQ(StatusText("200"), QStringLiteral("200(正常)"));
  EXPECT_EQ(StatusText("404"), QStringLiteral("404(存在しないﾘｿｰｽ)"));
  EXPECT_EQ(StatusText("999"), QStringLiteral("999"));
  EXPECT_EQ(StatusText("2000"), QStringLiteral("2000"));
  for (const char* code : {"100", "101", "200", "206", "305", "411", "504"}) {
    const char* label = store::statusLabel(code);
    ASSERT_NE(label, nullptr) << code;
    EXPECT_LE(cp932::byteLength(QString::fromUtf8(label)), 128);
  }
}

TEST(CutBytes, CutsCodePageBytesWithoutSplittingACharacter) {
  const QString wide(200, QChar(0x3042));  // "あ", two bytes each
  EXPECT_EQ(CutBytes(wide, 255), QString(127, QChar(0x3042)));
  EXPECT_EQ(CutBytes(u'a' + wide, 255), u'a' + QString(127, QChar(0x3042)));
  EXPECT_EQ(CutBytes(QString(300, u'x'), 255).size(), 255);
  EXPECT_EQ(CutBytes(QStringLiteral("ab  "), 10), QStringLiteral("ab"));
  EXPECT_EQ(CutBytes(QStringLiteral("ｱｲｳｴ"), 3), QStringLiteral("ｱｲｳ"));  // half-width kana: one byte each

  const QByteArray bytes = cp932::encode(u'a' + wide);
  const std::string_view cut = store::cutBytes(std::string_view(bytes.constData(), size_t(bytes.size())), 255);
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cp932::decode(cut), u'a' + QString(127, QChar(0x3042)));
  EXPECT_EQ(store::cutBytes(std::string_view(bytes.constData() + 1, 200), 255).size(), 200u);
}

// --- the file check -----------------------------------------------------------------

const char* const kLine = "192.168.1.5, -, 03/20/2001, 7:55:20, W3SVC1, WEB1, 192.168.1.2, 4502, 163, 3223, 200, 0, GET, /index.htm, -,";

TEST(ChkLogFile, CountsTheCommasOfTheSecondNonEmptyLine) {
  TestEnv env;
  const QString path = env.writeFile("ex.log", QByteArray(kLine) + "\r\n  \r\n" + kLine + ",x,\r\n");
  EXPECT_EQ(ChkLogFile(path), 17);
}

TEST(ChkLogFile, RefusedFilesAskWhetherToStop) {
  TestEnv env;
  // Looks like an NCSA request, but its time stamp is not one.
  const QString ncsa = env.writeFile("n.log", "a\n10.0.0.1 - - [20/Mar/2001 07:55] \"GET / HTTP/1.0\" 200 12\n");
  const QString text = env.writeFile("t.log", "hello\nworld, of, text\n");
  const QString binary = env.writeFile("b.log", QByteArray("\x00\x01\x02\n\xff\xfe\x00\x10\n", 9));
  env.prompter().expectMessage("読込不可", 7, 24).expectMessage("読込ｴﾗｰ", 6, 24).expectMessage("読込ｴﾗｰ", 7, 24);
  EXPECT_EQ(ChkLogFile(ncsa), 0);
  EXPECT_EQ(ChkLogFile(text), -1);
  EXPECT_EQ(ChkLogFile(binary), 0);
  const auto& asked = env.prompter().asked();
  ASSERT_EQ(asked.size(), 3);
  EXPECT_TRUE(asked[0].text.startsWith(ncsa + "\r\n上記ﾌｧｲﾙはIISのNCSA形式ﾛｸﾞﾌｧｲﾙです。"));
  EXPECT_TRUE(asked[1].text.contains("上記ﾌｧｲﾙはIISのﾛｸﾞﾌｧｲﾙではありません。\r\n処理を中断する場合は"));
}

TEST(ChkLogFile, FilesWithoutATestLineFailWithTheirName) {
  TestEnv env;
  for (const QString& path : {env.writeFile("empty.log", ""), env.writeFile("one.log", QByteArray(kLine) + "\r\n"),
                              env.writeFile("blank.log", QByteArray(kLine) + "\r\n \r\n\r\n"), env.path("missing.log")}) {
    SCOPED_TRACE(path.toStdString());
    try {
      ChkLogFile(path);
      ADD_FAILURE() << "no error";
    } catch (const LogFileError& e) {
      EXPECT_TRUE(e.description.startsWith(path)) << e.description.toStdString();
      EXPECT_NE(e.code, ErrorCode{});
    }
  }
}

}  // namespace
