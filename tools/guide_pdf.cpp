// Renders the user's guide from its Markdown source into a PDF file:
//
//   guide-pdf GUIDE.md OUT.pdf
//
// A4 pages: a title page with the product's name and version, a table of contents
// made from the chapter and section headings with their page numbers, then the guide,
// every chapter on a new page, page numbers in the footer. A heading stays with what
// follows it, a table that runs on to the next page repeats its heading row there, and
// a line or a table row is never cut at a page's edge. Pictures are taken from the
// folder of GUIDE.md, scaled to the width of the text and stored without loss (screen
// grabs come out sharper and smaller so than as JPEG). The text is set in the IPA
// gothic fonts; the PDF embeds the glyphs it uses, so it reads the same on any machine.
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
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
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

// Body text in the proportional gothic, code in the fixed one; a table's first row is
// its heading row.
void styleDocument(QTextDocument& doc, const QString& body, const QString& fixed) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    const int level = b.blockFormat().headingLevel();
    if (level == 1 || level == 2) {
      QTextBlockFormat bf = b.blockFormat();
      if (level == 2) bf.setTopMargin(kDpi * 0.08);
      bf.setBottomMargin(kDpi * 0.06);
      c.setBlockFormat(bf);
    }
    if (QTextTable* t = QTextCursor(b).currentTable(); t && t->format().headerRowCount() == 0) {
      QTextTableFormat tf = t->format();
      tf.setHeaderRowCount(1);
      t->setFormat(tf);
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

// Where the guide's pages may end, read from the document laid out as one long
// sheet. A page ends only between lines; inside a table only between rows, unless
// a row is taller than a page; never inside a heading and the first line (or the
// first row) of what follows it. Chapters start a new page.
struct Flow {
  struct Table {
    qreal top = 0;
    qreal bottom = 0;
    qreal headerCut = -1;        // where the heading row ends; -1 without one
    std::vector<qreal> rowCuts;  // between rows, the heading row's end included
    qreal edge = 0;              // from the frame to the first and last rows' text
  };
  struct Line {
    qreal top;
    qreal bottom;
    QTextBlock block;
  };
  std::vector<Line> lines;                        // every line, the tables' cells' included
  std::vector<std::pair<qreal, qreal>> keeps;     // spans no page may end inside
  std::vector<qreal> breaks;                      // tops of what starts a page: the chapters after the first
  std::vector<Table> tables;
  std::vector<qreal> candidates;                  // places a page may end, ascending
  qreal height = 0;
};

struct Page {
  qreal top = 0;
  qreal bottom = 0;
  // The heading row repeated on top: the part of the sheet from the table's top to
  // the heading row's cut; empty on a page that does not go on with a table.
  qreal headerTop = 0;
  qreal headerCut = 0;
  bool hasHeader() const { return headerCut > headerTop; }
  qreal headerHeight() const { return hasHeader() ? headerCut - headerTop : 0; }
};

// The block's lines in the coordinates of the whole document.
std::vector<QRectF> lineRects(const QTextDocument& doc, const QTextBlock& b) {
  std::vector<QRectF> out;
  const QTextLayout* l = b.layout();
  if (!l) return out;
  const QPointF origin =
      doc.documentLayout()->blockBoundingRect(b).topLeft() - l->boundingRect().topLeft();
  for (int i = 0; i < l->lineCount(); ++i) out.push_back(l->lineAt(i).rect().translated(origin));
  return out;
}

// starts: blocks that begin a page of their own besides the chapters.
Flow readFlow(const QTextDocument& doc, const std::vector<int>& starts) {
  Flow f;
  f.height = doc.documentLayout()->documentSize().height();
  std::vector<QTextTable*> seen;
  std::vector<QTextBlock> headings;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    for (const QRectF& r : lineRects(doc, b)) f.lines.push_back({r.top(), r.bottom(), b});
    QTextTable* t = QTextCursor(b).currentTable();
    if (t && std::find(seen.begin(), seen.end(), t) == seen.end()) {
      seen.push_back(t);
      Flow::Table ft;
      ft.top = std::numeric_limits<qreal>::max();
      ft.bottom = std::numeric_limits<qreal>::lowest();
      // Each row's text spans [top, bottom]; the rows are cut halfway between.
      std::vector<std::pair<qreal, qreal>> rows;
      for (int r = 0; r < t->rows(); ++r) {
        qreal top = std::numeric_limits<qreal>::max(), bottom = std::numeric_limits<qreal>::lowest();
        for (int c = 0; c < t->columns(); ++c) {
          const QTextTableCell cell = t->cellAt(r, c);
          for (QTextBlock cb = cell.firstCursorPosition().block(); cb.isValid() && cb.position() <= cell.lastPosition();
               cb = cb.next())
            for (const QRectF& lr : lineRects(doc, cb)) {
              top = std::min(top, lr.top());
              bottom = std::max(bottom, lr.bottom());
            }
        }
        rows.push_back({top, bottom});
      }
      // Between two rows' texts: the padding, the rules and the spacing, given in
      // screen pixels. The table's frame begins and ends as far out.
      const QTextTableFormat tf = t->format();
      const qreal gap = (2 * tf.border() + tf.cellSpacing() + 2 * tf.cellPadding()) * kDpi / 96.0;
      for (std::size_t r = 1; r < rows.size(); ++r) ft.rowCuts.push_back((rows[r - 1].second + rows[r].first) / 2);
      if (!rows.empty()) {
        ft.edge = gap;
        ft.top = rows.front().first - gap;
        ft.bottom = rows.back().second + gap;
      }
      if (t->format().headerRowCount() > 0 && !ft.rowCuts.empty()) ft.headerCut = ft.rowCuts.front();
      f.tables.push_back(ft);
    }
    const int level = b.blockFormat().headingLevel();
    if ((level == 1 && b != doc.begin()) || std::find(starts.begin(), starts.end(), b.position()) != starts.end())
      f.breaks.push_back(doc.documentLayout()->blockBoundingRect(b).top());
    if (level > 0) headings.push_back(b);
  }
  // A table's frame ends where the text before or after it begins.
  for (Flow::Table& t : f.tables)
    for (const Flow::Line& l : f.lines) {
      if (l.bottom > t.top && l.bottom <= t.top + t.edge) t.top = l.bottom;
      if (l.top < t.bottom && l.top >= t.bottom - t.edge) t.bottom = l.top;
    }
  // A heading stays with the first line of what follows it, or with a table's
  // heading row and first row.
  for (const QTextBlock& h : headings) {
    const QTextBlock next = h.next();
    const std::vector<QRectF> own = lineRects(doc, h);
    const std::vector<QRectF> after = lineRects(doc, next);
    if (own.empty() || after.empty()) continue;
    qreal end = after.front().bottom();
    if (QTextCursor(next).currentTable())
      for (const Flow::Table& ft : f.tables)
        if (ft.top < end && end < ft.bottom) end = ft.rowCuts.size() > 1 ? ft.rowCuts[1] : ft.bottom;
    f.keeps.push_back({own.front().top(), end});
  }
  for (const Flow::Line& l : f.lines) f.candidates.push_back(l.top);
  for (const Flow::Table& t : f.tables) {
    f.candidates.push_back(t.top);
    f.candidates.insert(f.candidates.end(), t.rowCuts.begin(), t.rowCuts.end());
  }
  std::sort(f.candidates.begin(), f.candidates.end());
  return f;
}

// Splits the laid-out document into pages of the given height.
std::vector<Page> paginate(const Flow& f, qreal pageHeight) {
  constexpr qreal eps = 0.5;
  auto inside = [&](qreal y, qreal a, qreal b) { return y > a + eps && y < b - eps; };
  auto tableAt = [&](qreal y) -> const Flow::Table* {
    for (const Flow::Table& t : f.tables)
      if (inside(y, t.top, t.bottom)) return &t;
    return nullptr;
  };
  auto isRowCut = [&](const Flow::Table& t, qreal y) {
    return std::find(t.rowCuts.begin(), t.rowCuts.end(), y) != t.rowCuts.end();
  };
  auto breaksLine = [&](qreal y) {
    for (const Flow::Line& l : f.lines)
      if (inside(y, l.top, l.bottom)) return true;
    return false;
  };
  auto breaksKeep = [&](qreal y) {
    for (const auto& k : f.keeps)
      if (inside(y, k.first, k.second)) return true;
    return false;
  };

  std::vector<Page> pages;
  qreal top = 0;
  while (top < f.height - eps) {
    Page page;
    page.top = top;
    qreal room = pageHeight;
    if (const Flow::Table* t = tableAt(top);
        t && t->headerCut > 0 && top > t->headerCut + eps && t->headerCut - t->top < pageHeight / 3) {
      page.headerTop = t->top;
      page.headerCut = t->headerCut;
      room -= page.headerHeight();
    }
    const qreal limit = top + room;
    // A page that ends before a chapter, or at the end, needs room for its text only.
    auto textEndsBy = [&](qreal y) {
      qreal last = top;
      for (const Flow::Line& l : f.lines)
        if (l.bottom <= y + eps) last = std::max(last, l.bottom);
      return last <= limit;
    };
    qreal end = -1;
    for (qreal c : f.breaks)
      if (c > top + eps) {
        if (textEndsBy(c)) end = c;
        break;
      }
    if (end < 0 && textEndsBy(f.height)) end = f.height;
    if (end < 0) {
      // The lowest place the page may end: between rows in a table, else between
      // lines, never right after a heading. Only where there is no such place does a
      // row break between its lines, or a heading end the page.
      qreal fallback = -1;
      for (qreal y : f.candidates) {
        if (y <= top + eps || y > limit) continue;
        if (breaksLine(y)) continue;
        const Flow::Table* t = tableAt(y);
        if (t && !isRowCut(*t, y)) {
          fallback = y;
          continue;
        }
        if (breaksKeep(y)) {
          if (fallback < 0) fallback = y;
          continue;
        }
        end = y;
      }
      if (end < 0) end = fallback;
      if (end < 0) end = limit;  // a picture taller than a page
    }
    page.bottom = end;
    pages.push_back(page);
    top = end;
  }
  if (pages.empty()) pages.push_back({});
  return pages;
}

// A picture that would stand alone on its page is made small enough to go on the page
// before if that has room for most of it; else what leads up to it, the paragraph
// before it with its heading, moves to its page. Returns whether anything changed.
bool shareLonePicture(QTextDocument& doc, const Flow& f, const std::vector<Page>& pages, qreal pageHeight,
                      std::vector<int>& starts) {
  for (std::size_t i = 1; i < pages.size(); ++i) {
    const Page& pg = pages[i];
    QTextBlock only;
    bool alone = true;
    for (const Flow::Line& l : f.lines) {
      if (l.bottom <= pg.top || l.top >= pg.bottom) continue;
      if (!only.isValid()) only = l.block;
      if (l.block != only) alone = false;
    }
    if (!alone || !only.isValid() || only.layout()->lineCount() != 1) continue;
    QTextFragment image;
    for (auto it = only.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) image = it.fragment();
    if (!image.isValid() || only.text().trimmed().size() != 1) continue;
    const Page& before = pages[i - 1];
    qreal room = pageHeight - (before.bottom - before.top);
    room -= before.headerHeight();
    // The picture stands on the line's baseline: below it, the font's descent.
    const QTextLine line = only.layout()->lineAt(0);
    const qreal scale = (room - 2 - line.descent()) / (line.height() - line.descent());
    if (scale >= 1) continue;
    if (scale < 0.6) {
      const QTextBlock lead = only.previous();
      if (!lead.isValid() || QTextCursor(lead).currentTable() || !lead.layout() || lead.layout()->lineCount() == 0)
        continue;
      qreal y = lineRects(doc, lead).front().top();
      for (const auto& k : f.keeps)
        if (y > k.first && y <= k.second) y = k.first;
      if (y <= before.top + 0.5 || pg.bottom - y > pageHeight) continue;
      for (const Flow::Line& l : f.lines)
        if (l.top == y && std::find(starts.begin(), starts.end(), l.block.position()) == starts.end()) {
          starts.push_back(l.block.position());
          return true;
        }
      continue;
    }
    QTextImageFormat fmt = image.charFormat().toImageFormat();
    fmt.setWidth(fmt.width() * scale);
    fmt.setHeight(fmt.height() * scale);
    QTextCursor c(&doc);
    c.setPosition(image.position());
    c.setPosition(image.position() + image.length(), QTextCursor::KeepAnchor);
    c.setCharFormat(fmt);
    return true;
  }
  return false;
}

// Qt draws, with the lines asked for, the last line above them as well: a page that
// starts inside a paragraph would carry the line before, clipped away but still in
// the file's text, found twice by search and copy. So a paragraph that a page starts
// inside is made two, with no space between; the blocks that start a page (starts)
// keep their places. Returns whether one was split.
bool splitAtPageTops(QTextDocument& doc, const std::vector<Page>& pages, std::vector<int>& starts) {
  bool split = false;
  for (auto pg = pages.rbegin(); pg != pages.rend(); ++pg) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      if (QTextCursor(b).currentTable()) continue;
      const std::vector<QRectF> lines = lineRects(doc, b);
      std::size_t at = 1;
      while (at < lines.size() && std::abs(lines[at].top() - pg->top) > 0.5) ++at;
      if (at >= lines.size()) continue;
      QTextCursor c(b);
      QTextBlockFormat first = b.blockFormat();
      QTextBlockFormat second = first;
      first.setBottomMargin(0);
      second.setTopMargin(0);
      c.setBlockFormat(first);
      c.setPosition(b.position() + b.layout()->lineAt(int(at)).textStart());
      const int splitAt = c.position();
      c.insertBlock(second, c.charFormat());
      for (int& start : starts)
        if (start >= splitAt) ++start;
      // The second half goes on the first's item, without a bullet of its own.
      if (QTextList* list = c.block().textList()) list->remove(c.block());
      split = true;
      break;
    }
  }
  return split;
}

std::vector<Heading> headings(const QTextDocument& doc, const std::vector<Page>& pages) {
  std::vector<Heading> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level < 1 || level > 2) continue;
    const qreal top = doc.documentLayout()->blockBoundingRect(b).top();
    int page = 0;
    while (page + 1 < int(pages.size()) && pages[std::size_t(page) + 1].top <= top + 0.5) ++page;
    out.push_back({level, b.text().trimmed(), page});
  }
  return out;
}

// Qt embeds only the glyphs the guide uses, but names the subset with its tag in the
// font descriptor alone: the font dictionaries keep the bare name, so readers (and
// the PDF's rules) take the subset for the whole font. Gives the font dictionaries
// the tagged name too and moves the cross-reference table's offsets to match.
// Returns false if the file is not laid out as the writer lays it out.
bool tagFontSubsets(QByteArray& pdf) {
  const qsizetype xrefAt = pdf.lastIndexOf("\nxref\n0 ") + 1;
  if (xrefAt <= 0) return false;
  const qsizetype countAt = xrefAt + 7;
  const qsizetype countEnd = pdf.indexOf('\n', countAt);
  bool ok = false;
  const int count = pdf.mid(countAt, countEnd - countAt).trimmed().toInt(&ok);
  const qsizetype entriesAt = countEnd + 1;
  if (!ok || count <= 0 || entriesAt + qsizetype(count) * 20 > pdf.size()) return false;
  const std::size_t objects = std::size_t(count);
  std::vector<qsizetype> offsets(objects, -1);
  std::vector<QByteArray> heads(objects);  // each object up to its stream
  for (int i = 1; i < count; ++i) {
    const QByteArray entry = pdf.mid(entriesAt + qsizetype(i) * 20, 20);
    if (entry.size() != 20 || entry[17] != 'n') continue;
    const qsizetype at = entry.left(10).toLongLong(&ok);
    if (!ok || at <= 0 || at >= xrefAt) return false;
    offsets[std::size_t(i)] = at;
    qsizetype end = pdf.indexOf("endobj", at);
    const qsizetype stream = pdf.indexOf("stream", at);
    if (stream >= 0 && stream < end) end = stream;
    heads[std::size_t(i)] = pdf.mid(at, end - at);
  }
  auto nameAfter = [](const QByteArray& head, const char* key) -> QByteArray {
    const qsizetype at = head.indexOf(key);
    if (at < 0) return {};
    const qsizetype from = at + qsizetype(qstrlen(key));
    qsizetype end = from;
    while (end < head.size() && !QChar::isSpace(uchar(head[end])) && head[end] != '/' && head[end] != '>') ++end;
    return head.mid(from, end - from);
  };
  auto refAfter = [&](const QByteArray& head, const char* key) -> std::size_t {
    const QByteArray n = nameAfter(head, key);
    const int k = n.toInt(&ok);
    return ok && k > 0 && k < count ? std::size_t(k) : 0;
  };
  // The tagged name of each descriptor, then of the fonts that use it, then of the
  // composite fonts made of those.
  std::vector<QByteArray> tagged(objects);
  for (std::size_t i = 1; i < tagged.size(); ++i)
    if (heads[i].contains("/Type /FontDescriptor")) tagged[i] = nameAfter(heads[i], "/FontName /");
  std::vector<QByteArray> names(objects);
  for (std::size_t i = 1; i < names.size(); ++i)
    if (const std::size_t d = refAfter(heads[i], "/FontDescriptor "); d && heads[i].contains("/BaseFont /"))
      names[i] = tagged[d];
  for (std::size_t i = 1; i < names.size(); ++i)
    if (const std::size_t d = refAfter(heads[i], "/DescendantFonts ["); d) names[i] = names[d];

  struct Edit {
    qsizetype at;
    qsizetype length;
    QByteArray text;
  };
  std::vector<Edit> edits;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const QByteArray& name = names[i];
    if (name.size() < 8 || name[6] != '+') continue;
    const QByteArray bare = nameAfter(heads[i], "/BaseFont /");
    if (bare != name.mid(7)) continue;
    edits.push_back({offsets[i] + heads[i].indexOf("/BaseFont /") + 11, bare.size(), name});
  }
  if (edits.empty()) return true;
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
  auto moved = [&](qsizetype at) {
    for (const Edit& e : edits)
      if (e.at < at) at += e.text.size() - e.length;
    return at;
  };
  QByteArray out;
  out.reserve(pdf.size() + 256);
  qsizetype from = 0;
  for (const Edit& e : edits) {
    out += pdf.mid(from, e.at - from);
    out += e.text;
    from = e.at + e.length;
  }
  out += pdf.mid(from, xrefAt - from);
  out += pdf.mid(xrefAt, entriesAt - xrefAt);
  for (int i = 0; i < count; ++i) {
    QByteArray entry = pdf.mid(entriesAt + qsizetype(i) * 20, 20);
    if (offsets[std::size_t(i)] > 0)
      entry.replace(0, 10, QByteArray::number(moved(offsets[std::size_t(i)])).rightJustified(10, '0'));
    out += entry;
  }
  QByteArray tail = pdf.mid(entriesAt + qsizetype(count) * 20);
  const qsizetype start = tail.indexOf("startxref\n");
  if (start < 0) return false;
  const qsizetype numberAt = start + 10;
  qsizetype numberEnd = numberAt;
  while (numberEnd < tail.size() && std::isdigit(uchar(tail[numberEnd]))) ++numberEnd;
  tail.replace(numberAt, numberEnd - numberAt, QByteArray::number(moved(xrefAt)));
  out += tail;
  pdf = out;
  return true;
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

  // Each page shows its stretch of the long sheet; a page that goes on with a table
  // first repeats the table's heading row.
  void body(QTextDocument& doc, const std::vector<Page>& pages) {
    for (const Page& pg : pages) {
      newPage();
      qreal y = text_.top();
      if (pg.hasHeader()) {
        slice(doc, pg.headerTop, pg.headerCut, y);
        y += pg.headerHeight();
      }
      slice(doc, pg.top, pg.bottom, y);
      footer();
    }
  }

  int pages() const { return pages_; }

 private:
  void slice(QTextDocument& doc, qreal from, qreal to, qreal atY) {
    p_.save();
    p_.translate(text_.left(), atY - from);
    const QRectF area(-margin_, from, text_.width() + 2 * margin_, to - from);
    p_.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Lines that only touch the stretch's edges belong to the page before or after.
    ctx.clip = area.adjusted(0, 0.5, 0, -0.5);
    doc.documentLayout()->draw(&p_, ctx);
    p_.restore();
  }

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
    // The pictures are screen grabs: deflated they are smaller than as JPEG, which is
    // what the writer makes of them otherwise, and keep their text sharp.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    Renderer r(pdf, painter, bodyFont);

    QTextDocument doc;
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
    // The layout comes last: made earlier, it would lay the document out again on
    // every change the reader and the styling make.
    doc.documentLayout()->setPaintDevice(&pdf);
    // Laid out as one long sheet and cut into pages here: Qt's own pagination clips
    // table rows at the foot of a page and leaves headings there.
    doc.setTextWidth(r.textRect().width());
    const qreal pageHeight = r.textRect().height();
    std::vector<Page> pages;
    std::vector<int> starts;
    for (int pass = 0;; ++pass) {
      const Flow flow = readFlow(doc, starts);
      pages = paginate(flow, pageHeight);
      if (pass == 20) break;
      if (!shareLonePicture(doc, flow, pages, pageHeight, starts) && !splitAtPageTops(doc, pages, starts)) break;
    }

    const std::vector<Heading> hs = headings(doc, pages);
    const int firstBodyPage = 1 + r.tocPages(int(hs.size())) + 1;
    r.titlePage(QStringLiteral(TAVRIN_VERSION));
    r.toc(hs, firstBodyPage);
    r.body(doc, pages);
    pageCount = r.pages();
    if (!painter.end()) {
      std::fprintf(stderr, "guide-pdf: cannot write %s\n", qPrintable(partial));
      QFile::remove(partial);
      return 1;
    }
  }
  {
    QFile written(partial);
    QByteArray bytes;
    if (written.open(QIODevice::ReadOnly)) bytes = written.readAll();
    written.close();
    if (bytes.isEmpty() || !tagFontSubsets(bytes) || !written.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        written.write(bytes) != bytes.size() || !written.flush()) {
      std::fprintf(stderr, "guide-pdf: cannot write %s\n", qPrintable(partial));
      written.close();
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
