// The user's guide as the build renders it: the real docs/guide.md through guide-pdf,
// read back with poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

const QString kSourceDir = QStringLiteral(TAVRIN_SOURCE_DIR);
const QString kGuidePdf = QStringLiteral(TAVRIN_BINARY_DIR "/guide-pdf");

struct Ran {
  int exitCode = -1;
  QString out;
  QString err;
};

Ran run(const QString& program, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(10000)) return {-1, {}, program + QStringLiteral(" did not start")};
  p.waitForFinished(300000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

QString withoutBlanks(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

// The headings of the source down to the given level; level one: the chapter titles.
QStringList headingTitles(int deepest) {
  QFile f(kSourceDir + QStringLiteral("/docs/guide.md"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList titles;
  bool inCode = false;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("```"))) inCode = !inCode;
    const qsizetype level = line.indexOf(QStringLiteral(" "));
    if (!inCode && level >= 1 && level <= deepest && line.left(level) == QString(level, u'#'))
      titles << line.mid(level + 1).trimmed();
  }
  return titles;
}

QStringList chapterTitles() { return headingTitles(1); }

// The text of each page of a PDF, laid out as on the page.
QStringList pdfPages(const QString& pdf) {
  const Ran text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils): " << qPrintable(text.err);
  QStringList p = text.out.split(u'\f');
  if (!p.isEmpty() && p.last().trimmed().isEmpty()) p.removeLast();
  return p;
}

// A page's lines that hold text, the footer's page number left out.
QStringList textLines(const QString& page) {
  QStringList out;
  for (const QString& line : page.split(u'\n'))
    if (!line.trimmed().isEmpty() && !line.contains(QRegularExpression(QStringLiteral("^\\s*-\\s*\\d+\\s*-\\s*$"))))
      out << line;
  return out;
}

// The words of a PDF that lie across the edges of the text area: A4 in points, the
// text area from the 20 mm margin to 30 mm above the foot, the footer below it.
QStringList textAcrossTheEdges(const QString& pdf) {
  const Ran words = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (words.exitCode != 0) return {QStringLiteral("pdftotext: ") + words.err};
  const double top = 20 / 25.4 * 72, bottom = (297 - 30) / 25.4 * 72;
  const QRegularExpression word(QStringLiteral("yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)<"));
  QStringList out;
  int page = 0, seen = 0;
  for (const QString& line : words.out.split(u'\n')) {
    if (line.contains(QStringLiteral("<page "))) ++page;
    const auto m = word.match(line);
    if (!m.hasMatch()) continue;
    ++seen;
    const double y0 = m.captured(1).toDouble(), y1 = m.captured(2).toDouble();
    if (y0 < top - 1 || (y0 < bottom && y1 > bottom + 1))
      out << QStringLiteral("page %1: %2").arg(page).arg(m.captured(3));
  }
  if (seen == 0) out << QStringLiteral("no text at all");
  return out;
}

class GuidePdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    pdf_ = dir_->filePath(QStringLiteral("tavrin.pdf"));
    render_ = new Ran(run(kGuidePdf, {kSourceDir + QStringLiteral("/docs/guide.md"), pdf_}));
  }
  static void TearDownTestSuite() {
    delete render_;
    delete dir_;
  }
  void SetUp() override { ASSERT_EQ(render_->exitCode, 0) << qPrintable(render_->err); }

  // The text of each page, in page order.
  static QStringList pages() { return pdfPages(pdf_); }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QString pdf_;
  static inline Ran* render_ = nullptr;
};

TEST_F(GuidePdf, HasSeveralA4PagesAndEveryChapterTitle) {
  const Ran info = run(QStringLiteral("pdfinfo"), {pdf_});
  ASSERT_EQ(info.exitCode, 0) << qPrintable(info.err);
  const auto pagesLine = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
  ASSERT_TRUE(pagesLine.hasMatch()) << qPrintable(info.out);
  EXPECT_GT(pagesLine.captured(1).toInt(), 1);
  EXPECT_TRUE(info.out.contains(QStringLiteral("(A4)"))) << qPrintable(info.out);
  // Pictures and fonts together stay small enough to mail and to install.
  EXPECT_LT(QFileInfo(pdf_).size(), 5 * 1024 * 1024);

  const QStringList titles = chapterTitles();
  ASSERT_GE(titles.size(), 11);
  const QString all = withoutBlanks(pages().join(QString()));
  for (const QString& t : titles) EXPECT_TRUE(all.contains(withoutBlanks(t))) << qPrintable(t);
}

// The font goes in, but only the glyphs the guide uses: the whole font is megabytes.
TEST_F(GuidePdf, EmbedsTheJapaneseFontAsASubset) {
  const Ran fonts = run(QStringLiteral("pdffonts"), {pdf_});
  ASSERT_EQ(fonts.exitCode, 0) << qPrintable(fonts.err);
  int ipa = 0;
  for (const QString& line : fonts.out.split(u'\n')) {
    // name type encoding emb sub uni object ID
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (!line.contains(QStringLiteral("IPA")) || f.size() < 5) continue;
    ++ipa;
    EXPECT_EQ(f[f.size() - 5], QStringLiteral("yes")) << "not embedded: " << qPrintable(line);
    EXPECT_EQ(f[f.size() - 4], QStringLiteral("yes")) << "not a subset: " << qPrintable(line);
  }
  EXPECT_GT(ipa, 0) << qPrintable(fonts.out);
}

// Text is never cut at a page's edge: a line that does not fit goes to the next page
// whole, so no text lies across the edges of the text area (a line drawn on two
// pages and clipped on both is still in the file, found twice by search and copy).
TEST_F(GuidePdf, NoTextCrossesTheEdgeOfThePage) {
  const QStringList across = textAcrossTheEdges(pdf_);
  EXPECT_TRUE(across.isEmpty()) << qPrintable(across.join(u'\n'));
}

// A heading never ends a page, and no page of the guide holds a picture and nothing
// else: a page break keeps a heading with what follows it and a picture with the
// text that leads up to it.
TEST_F(GuidePdf, NoHeadingEndsAPageAndNoPageIsOnlyAPicture) {
  const QStringList p = pages();
  QStringList headings;
  for (const QString& h : headingTitles(3)) headings << withoutBlanks(h);
  ASSERT_GT(headings.size(), 30);
  int body = 1;
  while (body < p.size() && p[body].contains(QStringLiteral("目次"))) ++body;
  ASSERT_LT(body, p.size());
  for (int i = body; i < p.size(); ++i) {
    const QStringList lines = textLines(p[i]);
    ASSERT_FALSE(lines.isEmpty()) << "page " << i + 1 << " holds no text";
    EXPECT_FALSE(headings.contains(withoutBlanks(lines.last()))) << "page " << i + 1 << " ends with "
                                                                 << qPrintable(lines.last().trimmed());
  }
}

// The table of contents gives, for each chapter, the page on which the chapter starts;
// the page numbers count every sheet, the title page first.
TEST_F(GuidePdf, ContentsPointAtTheChaptersPages) {
  const QStringList p = pages();
  ASSERT_GT(p.size(), 3);
  EXPECT_TRUE(p[1].contains(QStringLiteral("目次")));
  const QStringList titles = chapterTitles();
  int checked = 0;
  for (const QString& t : titles) {
    int number = 0;
    for (int i = 1; i < p.size() && !number; ++i) {
      if (!p[i].contains(QStringLiteral("目次"))) break;
      for (const QString& line : p[i].split(u'\n')) {
        const auto m = QRegularExpression(QStringLiteral("^\\s*(.*\\S)\\s*\\.*\\s+(\\d+)\\s*$")).match(line);
        if (m.hasMatch() && withoutBlanks(m.captured(1)) == withoutBlanks(t)) number = m.captured(2).toInt();
      }
    }
    ASSERT_GT(number, 2) << "no contents line for " << qPrintable(t);
    ASSERT_LE(number, p.size());
    EXPECT_TRUE(withoutBlanks(p[number - 1]).contains(withoutBlanks(t))) << qPrintable(t) << " not on page " << number;
    EXPECT_TRUE(p[number - 1].contains(QRegularExpression(QStringLiteral("-\\s*%1\\s*-\\s*$").arg(number))))
        << "footer of page " << number;
    ++checked;
  }
  EXPECT_EQ(checked, titles.size());
}

// A guide that names a picture that is not there: a clear message, and the document
// of an earlier build stays as it was.
TEST(GuidePdfInput, MissingPictureKeepsTheOlderDocument) {
  QTemporaryDir dir;
  const QString md = dir.filePath(QStringLiteral("guide.md"));
  const QString out = dir.filePath(QStringLiteral("tavrin.pdf"));
  QFile f(md);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("# 第一章\n\n本文\n\n![画面](pictures/none.png)\n");
  f.close();
  QFile older(out);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write("older");
  older.close();

  const Ran r = run(kGuidePdf, {md, out});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("pictures/none.png"))) << qPrintable(r.err);
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("older"));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral(".part")));
}

// A long paragraph and a table longer than a page: every page the table goes on to
// starts with its heading row, and a page ends only between rows, so each row is
// there once and whole; no text is cut at a page's edge.
TEST(GuidePdfLayout, LongParagraphAndTableBreakOnlyBetweenLinesAndRows) {
  QTemporaryDir dir;
  const QString md = dir.filePath(QStringLiteral("guide.md"));
  const QString out = dir.filePath(QStringLiteral("tavrin.pdf"));
  // A paragraph longer than a page first: a page starts inside it.
  QString text = QStringLiteral("# 第一章\n\n%1\n\n## 長い表\n\n| 見出甲 | 見出乙 | 見出丙 |\n|---|---|---|\n")
                     .arg(QStringLiteral("一ページより長い段落。").repeated(500));
  constexpr int kRows = 120;
  for (int r = 0; r < kRows; ++r)
    text += QStringLiteral("| 行%1 | A%1z %2B%1z | C%1z |\n").arg(r).arg(QStringLiteral("長い説明の文。").repeated(r % 9));
  text += QStringLiteral("\n表のあとの段落。\n");
  QFile f(md);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
  f.close();
  const Ran r = run(kGuidePdf, {md, out});
  ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);

  const QStringList across = textAcrossTheEdges(out);
  EXPECT_TRUE(across.isEmpty()) << qPrintable(across.join(u'\n'));
  const QStringList p = pdfPages(out);
  const QRegularExpression row(QStringLiteral("行(\\d+)"));
  std::vector<int> pageOfRow(kRows, -1);
  int tablePages = 0;
  for (int i = 0; i < p.size(); ++i) {
    const QStringList lines = textLines(p[i]);
    int firstRow = -1;
    for (int k = 0; k < lines.size() && firstRow < 0; ++k)
      if (row.match(lines[k]).hasMatch()) firstRow = k;
    if (firstRow < 0) continue;
    ++tablePages;
    EXPECT_TRUE(firstRow > 0 && lines[firstRow - 1].contains(QStringLiteral("見出甲"))) << "page " << i + 1;
    for (auto it = row.globalMatch(p[i]); it.hasNext();) {
      const int n = it.next().captured(1).toInt();
      ASSERT_LT(n, kRows);
      EXPECT_EQ(pageOfRow[std::size_t(n)], -1) << "row " << n << " twice";
      pageOfRow[std::size_t(n)] = i;
    }
    const QString page = withoutBlanks(p[i]);
    for (int n = 0; n < kRows; ++n) {
      if (pageOfRow[std::size_t(n)] != i) continue;
      EXPECT_TRUE(page.contains(QStringLiteral("A%1z").arg(n)) && page.contains(QStringLiteral("B%1z").arg(n)) &&
                  page.contains(QStringLiteral("C%1z").arg(n)))
          << "row " << n << " not whole on page " << i + 1;
    }
  }
  EXPECT_GE(tablePages, 3);
  for (int n = 0; n < kRows; ++n) EXPECT_GE(pageOfRow[std::size_t(n)], 0) << "row " << n << " missing";
}

}  // namespace
