// The user's guide as the build renders it: the real docs/guide.md through guide-pdf,
// read back with poppler's tools.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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

// The chapter titles: the level-one headings of the source.
QStringList chapterTitles() {
  QFile f(kSourceDir + QStringLiteral("/docs/guide.md"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList titles;
  bool inCode = false;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
    if (line.startsWith(QStringLiteral("```"))) inCode = !inCode;
    if (!inCode && line.startsWith(QStringLiteral("# "))) titles << line.mid(2).trimmed();
  }
  return titles;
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
  static QStringList pages() {
    const Ran text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils): " << qPrintable(text.err);
    QStringList p = text.out.split(u'\f');
    if (!p.isEmpty() && p.last().trimmed().isEmpty()) p.removeLast();
    return p;
  }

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

TEST_F(GuidePdf, EmbedsTheJapaneseFont) {
  const Ran fonts = run(QStringLiteral("pdffonts"), {pdf_});
  ASSERT_EQ(fonts.exitCode, 0) << qPrintable(fonts.err);
  bool embedded = false;
  for (const QString& line : fonts.out.split(u'\n')) {
    // name type encoding emb sub uni object ID
    const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (line.contains(QStringLiteral("IPA")) && f.size() >= 5 && f[f.size() - 5] == QStringLiteral("yes"))
      embedded = true;
  }
  EXPECT_TRUE(embedded) << qPrintable(fonts.out);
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

}  // namespace
