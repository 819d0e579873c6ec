// Reading a file line by line in blocks.

#include "logformats/line_reader.h"
#include "tests/support/gzip_bytes.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the whole file with the given line limit into strings, turning each TooLong status into
// the placeholder "<long>" and counting it in tooLong when that pointer is non-null; a failed open
// is recorded as a test failure, not a stop.
std::vector<std::string> readAll(const QString& path, std::size_t maxLine, int* tooLong = nullptr) {
  logformats::LineReader r;
  EXPECT_TRUE(r.open(path, maxLine));
  std::vector<std::string> lines;
  std::string_view line;
  for (;;) {
    const auto st = r.next(line);
    if (st == logformats::LineReader::End) break;
    if (st == logformats::LineReader::TooLong) {
      if (tooLong) ++*tooLong;
      lines.push_back("<long>");
      continue;
    }
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

TEST(LineReader, SplitsAtEveryKindOfLineBreakAcrossBlocks) {
  TestEnv env;
  // Holds CRLF, LF and lone CR breaks; the CRLF pair after "four" makes an empty fifth line, and
  // "six" has no break but still counts.
  const QByteArray text = "one\r\ntwo\nthree\rfour\r\n\r\nsix";
  const std::vector<std::string> want = {"one", "two", "three", "four", "", "six"};
  const QString path = env.writeFile("a.log", text);
  // Small limits make the blocks tiny, so breaks fall on every block boundary.
  for (std::size_t max : {std::size_t(5), std::size_t(6), std::size_t(7), std::size_t(64), logformats::LineReader::kMaxLine}) {
    SCOPED_TRACE(max);
    EXPECT_EQ(readAll(path, max), want);
  }
  // Two breaks give two lines: the break that ends the file adds no empty line after it, and an
  // empty file gives no lines at all.
  EXPECT_EQ(readAll(env.writeFile("b.log", "x\r\n\r\n"), 64), (std::vector<std::string>{"x", ""}));
  EXPECT_TRUE(readAll(env.writeFile("c.log", ""), 64).empty());
}

TEST(LineReader, SkipsALineLongerThanTheLimitAndGoesOn) {
  TestEnv env;
  // Both long lines pass the limit of 40, the second at the very end of the file with no break
  // after it; "next" ends with LF alone.
  const QByteArray text = "short\r\n" + QByteArray(1000, 'x') + "\r\nnext\n" + QByteArray(50, 'y');
  int tooLong = 0;
  const auto lines = readAll(env.writeFile("long.log", text), 40, &tooLong);
  EXPECT_EQ(lines, (std::vector<std::string>{"short", "<long>", "next", "<long>"}));
  EXPECT_EQ(tooLong, 2);
  // A skipped line counts as one line: the numbers after it stay right.
  logformats::LineReader r;
  ASSERT_TRUE(r.open(env.path("long.log"), 40));
  std::string_view line;
  std::vector<std::int64_t> numbers;
  while (r.next(line) != logformats::LineReader::End) numbers.push_back(r.lineNumber());
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST(LineReader, ReportsMissingFilesAndFolders) {
  TestEnv env;
  logformats::LineReader r;
  // open is called without a limit here, so the reader's default applies; a missing path fails and
  // leaves a message, and a folder fails too.
  EXPECT_FALSE(r.open(env.path("missing.log")));
  EXPECT_FALSE(r.errorText().isEmpty());
  EXPECT_FALSE(r.open(env.dir()));
}

namespace {

TEST(LineReader, InflatesCompressedFilesOfOneOrMoreMembers) {
  TestEnv env;
  QByteArray text;
  // Each line is "line N" plus CRLF, 588,890 bytes in all for N = 0 to 49999.
  for (int i = 0; i < 50000; ++i) text += "line " + QByteArray::number(i) + "\r\n";
  // Two members, as written by appending to a compressed log.
  const QString path = env.writeFile("ex.log.gz", gzipBytes(text) + gzipBytes("tail\n"));
  const std::vector<std::string> lines = readAll(path, logformats::LineReader::kMaxLine);
  // 50,000 lines from the first member plus "tail" from the second.
  ASSERT_EQ(lines.size(), 50001u);
  EXPECT_EQ(lines[0], "line 0");
  EXPECT_EQ(lines[49999], "line 49999");
  EXPECT_EQ(lines[50000], "tail");
}

TEST(LineReader, ZeroPaddingAfterTheLastMemberEndsTheTextAndOtherBytesDoNot) {
  TestEnv env;
  const QByteArray two = gzipBytes("a\nb\n") + gzipBytes("c\n");
  struct C {
    QByteArray tail;
    bool broken;
  } cases[] = {
      {QByteArray(1, '\0'), false},
      {QByteArray(3 << 20, '\0'), false},  // across many input blocks
      {QByteArray(100, '\0') + "x", true},
      {"garbage", true},
  };
  // Each case overwrites the same file and reads it with a new reader at the default limit.
  for (const C& c : cases) {
    const QString path = env.writeFile("p.log.gz", two + c.tail);
    logformats::LineReader r;
    ASSERT_TRUE(r.open(path));
    std::string_view line;
    std::vector<std::string> lines;
    QString error;
    // A ReadError from next is caught so that the lines read before it can still be compared.
    try {
      while (r.next(line) != logformats::LineReader::End) lines.emplace_back(line);
    } catch (const logformats::LineReader::ReadError& e) {
      error = e.text;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"})) << c.tail.size();
    // The case's broken flag must match whether the error text holds that phrase; with no error
    // the text stays empty.
    EXPECT_EQ(error.contains(QStringLiteral("壊れています")), c.broken) << error.toStdString();
  }
}

TEST(LineReader, ATruncatedCompressedFileHandsOutItsLinesThenFails) {
  TestEnv env;
  QByteArray text;
  for (int i = 0; i < 200000; ++i) text += "line " + QByteArray::number(i) + "\n";
  const QByteArray packed = gzipBytes(text);
  // Only the first half of the compressed bytes is written, so the stream stops midway.
  const QString path = env.writeFile("cut.log.gz", packed.left(packed.size() / 2));
  logformats::LineReader r;
  ASSERT_TRUE(r.open(path));
  std::string_view line;
  long lines = 0;
  try {
    while (r.next(line) != logformats::LineReader::End) {
      // ASSERT_EQ returns from the test at the first wrong line.
      ASSERT_EQ(line, "line " + std::to_string(lines));
      ++lines;
    }
    ADD_FAILURE() << "a truncated file read to its end";
  } catch (const logformats::LineReader::ReadError& e) {
    EXPECT_TRUE(e.text.contains("truncated")) << e.text.toStdString();
  }
  // Loose bounds: some lines came through, but not all 200,000.
  EXPECT_GT(lines, 1000);
  EXPECT_LT(lines, 200000);
  EXPECT_GT(r.progress(), 0);
  EXPECT_LE(r.progress(), r.size());
}

}  // namespace
