// Renders the user's guide from its Markdown source into a PDF file:
//
//   guide-pdf GUIDE.md OUT.pdf
//
// A4 pages: a title page with the product's name and version, a table of contents
// made from the chapter and section headings with their page numbers, then the guide,
// every chapter on a new page, page numbers in the footer. Pictures are taken from the
// folder of GUIDE.md and scaled to the width of the text. The text is set in the IPA
// gothic fonts, which the PDF embeds, so the document reads the same on any machine.
// Needs no display: run it with QT_QPA_PLATFORM=offscreen.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cstdio>
#include <vector>

namespace {

constexpr int kDpi = 300;
constexpr qreal kMarginMm = 20;
constexpr qreal kFooterMm = 10;
// Pictures are screen grabs: at most this many screen pixels across the text width,
// so a full-screen grab and a small dialog keep their proportions to each other.
constexpr qreal kScreenPixelsPerWidth = 900;

QString findFamily(const QStringList& wanted) {
  const QStringList families = QFontDatabase::families();
  for (const QString& w : wanted)
    for (const QString& f : families)
      if (f.compare(w, Qt::CaseInsensitive) == 0) return f;
  return {};
}

struct Heading {
  int level;
  QString text;
  int page;  // 0-based page of the guide's body
};

// Scales every picture to its share of the text width, in the 96-dpi units the
// document's image handler expects.
bool loadPictures(QTextDocument& doc, const QString& folder, qreal textWidthPx, QString& error) {
  const qreal widthAt96 = textWidthPx * 96.0 / kDpi;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.charFormat().isImageFormat()) continue;
      QTextImageFormat f = frag.charFormat().toImageFormat();
      const QString name = f.name();
      const QString path = QFileInfo(name).isAbsolute() ? name : folder + u'/' + name;
      QImage img(path);
      if (img.isNull()) {
        error = QStringLiteral("cannot read the picture %1").arg(path);
        return false;
      }
      doc.addResource(QTextDocument::ImageResource, QUrl(name), img);
      const qreal w = widthAt96 * std::min<qreal>(1.0, img.width() / kScreenPixelsPerWidth);
      f.setWidth(w);
      f.setHeight(w * img.height() / img.width());
      QTextCursor c(&doc);
      c.setPosition(frag.position());
      c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      c.setCharFormat(f);
    }
  }
  return true;
}

// Body text in the proportional gothic, code in the fixed one; every chapter on a new page.
void styleDocument(QTextDocument& doc, const QString& body, const QString& fixed) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    const int level = b.blockFormat().headingLevel();
    if (level == 1 || level == 2) {
      QTextBlockFormat bf = b.blockFormat();
      if (level == 1 && b != doc.begin()) bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      if (level == 2) bf.setTopMargin(kDpi * 0.08);
      bf.setBottomMargin(kDpi * 0.06);
      c.setBlockFormat(bf);
    }
    // Code blocks wrap rather than run off the page, on a grey ground.
    const bool codeBlock = b.blockFormat().nonBreakableLines();
    if (codeBlock) {
      QTextBlockFormat bf = b.blockFormat();
      bf.setNonBreakableLines(false);
      bf.setBackground(QColor(0xf0, 0xf0, 0xf0));
      c.setBlockFormat(bf);
    }
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.charFormat().isImageFormat()) continue;
      QTextCharFormat cf;
      const bool code = frag.charFormat().fontFixedPitch() || codeBlock;
      cf.setFontFamilies(QStringList{code ? fixed : body});
      if (codeBlock) cf.setFontPointSize(8.5);
      QTextCursor fc(&doc);
      fc.setPosition(frag.position());
      fc.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
      fc.mergeCharFormat(cf);
    }
  }
}

std::vector<Heading> headings(const QTextDocument& doc, qreal pageHeight) {
  std::vector<Heading> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level < 1 || level > 2) continue;
    const QRectF r = doc.documentLayout()->blockBoundingRect(b);
    out.push_back({level, b.text().trimmed(), int(r.top() / pageHeight)});
  }
  return out;
}

class Renderer {
 public:
  Renderer(QPdfWriter& pdf, QPainter& p, QFont body) : pdf_(pdf), p_(p), body_(std::move(body)) {
    const QRect full = pdf.pageLayout().fullRectPixels(kDpi);
    margin_ = kMarginMm / 25.4 * kDpi;
    footer_ = kFooterMm / 25.4 * kDpi;
    text_ = QRectF(margin_, margin_, full.width() - 2 * margin_, full.height() - 2 * margin_ - footer_);
    full_ = full;
  }
  QRectF textRect() const { return text_; }

  void newPage() {
    if (pages_ > 0) pdf_.newPage();
    ++pages_;
  }
  void footer() {
    QFont f = body_;
    f.setPointSizeF(9);
    p_.setFont(f);
    p_.setPen(Qt::black);
    const QRectF r(margin_, full_.height() - margin_ - footer_ / 2, text_.width(), footer_);
    p_.drawText(r, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("- %1 -").arg(pages_));
  }

  void titlePage(const QString& version) {
    newPage();
    QFont big = body_;
    big.setPointSizeF(36);
    big.setBold(true);
    p_.setFont(big);
    const qreal top = full_.height() * 0.33;
    p_.drawText(QRectF(margin_, top, text_.width(), kDpi), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Tavrin"));
    QFont sub = body_;
    sub.setPointSizeF(20);
    p_.setFont(sub);
    p_.drawText(QRectF(margin_, top + kDpi * 0.9, text_.width(), kDpi), Qt::AlignHCenter | Qt::AlignTop,
                QStringLiteral("利用の手引き"));
    QFont small = body_;
    small.setPointSizeF(12);
    p_.setFont(small);
    p_.drawText(QRectF(margin_, top + kDpi * 1.8, text_.width(), kDpi), Qt::AlignHCenter | Qt::AlignTop,
                QStringLiteral("IISログ解析 Tavrin / ログ変換 Tavrin Convert\nバージョン %1").arg(version));
  }

  // Lines of the table of contents that fit on one page.
  int tocLinesPerPage() const { return int((text_.height() - tocTitleHeight()) / tocLineHeight()); }
  int tocPages(int entries) const { return std::max(1, (entries + tocLinesPerPage() - 1) / tocLinesPerPage()); }

  void toc(const std::vector<Heading>& hs, int firstBodyPage) {
    const int perPage = tocLinesPerPage();
    for (std::size_t i = 0; i < hs.size() || i == 0; i += std::size_t(perPage)) {
      newPage();
      QFont title = body_;
      title.setPointSizeF(18);
      title.setBold(true);
      p_.setFont(title);
      p_.drawText(QRectF(text_.left(), text_.top(), text_.width(), tocTitleHeight()), Qt::AlignLeft | Qt::AlignTop,
                  QStringLiteral("目次"));
      qreal y = text_.top() + tocTitleHeight();
      for (std::size_t k = i; k < hs.size() && k < i + std::size_t(perPage); ++k) {
        const Heading& h = hs[k];
        QFont f = body_;
        f.setPointSizeF(h.level == 1 ? 11.5 : 10);
        f.setBold(h.level == 1);
        p_.setFont(f);
        const qreal indent = h.level == 1 ? 0 : kDpi * 0.3;
        const QString number = QString::number(firstBodyPage + h.page);
        const QRectF line(text_.left() + indent, y, text_.width() - indent, tocLineHeight());
        const QFontMetricsF fm(f, &pdf_);
        const qreal titleRight = line.left() + fm.horizontalAdvance(h.text) + kDpi * 0.05;
        const qreal numberLeft = line.right() - fm.horizontalAdvance(number) - kDpi * 0.05;
        p_.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, h.text);
        p_.drawText(line, Qt::AlignRight | Qt::AlignVCenter, number);
        if (numberLeft > titleRight) {
          QPen dots(Qt::gray, kDpi / 100.0, Qt::DotLine);
          p_.setPen(dots);
          const qreal base = line.center().y() + fm.ascent() / 3;
          p_.drawLine(QPointF(titleRight, base), QPointF(numberLeft, base));
          p_.setPen(Qt::black);
        }
        y += tocLineHeight();
      }
      footer();
      if (hs.empty()) break;
    }
  }

  void body(QTextDocument& doc) {
    const qreal h = text_.height();
    const int count = doc.pageCount();
    for (int i = 0; i < count; ++i) {
      newPage();
      p_.save();
      p_.translate(text_.left(), text_.top() - i * h);
      QAbstractTextDocumentLayout::PaintContext ctx;
      ctx.clip = QRectF(0, i * h, text_.width(), h);
      p_.setClipRect(ctx.clip);
      doc.documentLayout()->draw(&p_, ctx);
      p_.restore();
      footer();
    }
  }

  int pages() const { return pages_; }

 private:
  qreal tocLineHeight() const { return kDpi * 0.27; }
  qreal tocTitleHeight() const { return kDpi * 0.6; }

  QPdfWriter& pdf_;
  QPainter& p_;
  QFont body_;
  QRectF text_;
  QRect full_;
  qreal margin_ = 0;
  qreal footer_ = 0;
  int pages_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: guide-pdf GUIDE.md OUT.pdf\n");
    return 2;
  }
  QFile in(args[1]);
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "guide-pdf: cannot read %s: %s\n", qPrintable(args[1]), qPrintable(in.errorString()));
    return 1;
  }
  const QString markdown = QString::fromUtf8(in.readAll());

  // The guide is Japanese: without the IPA gothic its text would come out as empty boxes.
  const QString fixed = findFamily({QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
  QString body = findFamily({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
  if (body.isEmpty()) body = fixed;
  if (fixed.isEmpty()) {
    std::fprintf(stderr, "guide-pdf: the IPA gothic font is not installed (Debian: fonts-ipafont-gothic)\n");
    return 1;
  }

  const QString outPath = args[2];
  const QString partial = outPath + QStringLiteral(".part");
  QFile::remove(partial);
  int pageCount = 0;
  {
    QPdfWriter pdf(partial);
    pdf.setResolution(kDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    pdf.setTitle(QStringLiteral("Tavrin 利用の手引き"));
    pdf.setCreator(QStringLiteral("guide-pdf"));

    QFont bodyFont(body);
    bodyFont.setPointSizeF(10.5);

    QPainter painter;
    if (!painter.begin(&pdf)) {
      std::fprintf(stderr, "guide-pdf: cannot write %s\n", qPrintable(partial));
      return 1;
    }
    Renderer r(pdf, painter, bodyFont);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&pdf);
    doc.setDefaultFont(bodyFont);
    doc.setMarkdown(markdown);
    QString error;
    if (!loadPictures(doc, QFileInfo(args[1]).absolutePath(), r.textRect().width(), error)) {
      std::fprintf(stderr, "guide-pdf: %s\n", qPrintable(error));
      painter.end();
      QFile::remove(partial);
      return 1;
    }
    styleDocument(doc, body, fixed);
    doc.setPageSize(r.textRect().size());

    const std::vector<Heading> hs = headings(doc, r.textRect().height());
    const int firstBodyPage = 1 + r.tocPages(int(hs.size())) + 1;
    r.titlePage(QStringLiteral(TAVRIN_VERSION));
    r.toc(hs, firstBodyPage);
    r.body(doc);
    pageCount = r.pages();
    if (!painter.end()) {
      std::fprintf(stderr, "guide-pdf: cannot write %s\n", qPrintable(partial));
      QFile::remove(partial);
      return 1;
    }
  }
  QFile::remove(outPath);
  if (!QFile::rename(partial, outPath)) {
    std::fprintf(stderr, "guide-pdf: cannot move the document to %s\n", qPrintable(outPath));
    QFile::remove(partial);
    return 1;
  }
  std::printf("%s: %d pages\n", qPrintable(outPath), pageCount);
  return 0;
}
