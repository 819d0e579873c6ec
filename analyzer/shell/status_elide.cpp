#include "analyzer/shell/status_elide.h"

#include <vector>

namespace {

const QChar kEllipsis(0x2026);

bool isDigit(QChar c) { return c.isDigit(); }

bool isBlank(QChar c) { return c == u' ' || c == QChar(0x3000) || c == u'\t'; }

// Whether a cut before position i would fall inside a number ("1,234", "2016.12.01").
bool insideNumber(const QString& t, qsizetype i) {
  const QChar before = t[i - 1], after = t[i];
  if (isDigit(before) && isDigit(after)) return true;
  const auto separator = [](QChar c) { return c == u',' || c == u'.' || c == u':'; };
  if (separator(after) && isDigit(before) && i + 1 < t.size() && isDigit(t[i + 1])) return true;
  if (separator(before) && isDigit(after) && i >= 2 && isDigit(t[i - 2])) return true;
  return false;
}

// The ends of sections: before "／", "（", "(", "【", "[" and after their closing marks.
bool sectionEnd(const QString& t, qsizetype i) {
  static const QString opens = QStringLiteral("／（(【[");
  static const QString closes = QStringLiteral("）)】]");
  return opens.contains(t[i]) || closes.contains(t[i - 1]);
}

bool wordEnd(const QString& t, qsizetype i) { return isBlank(t[i]) || isBlank(t[i - 1]); }

}  // namespace

QString ElideStatusText(const QString& text, int width, const std::function<int(const QString&)>& widthOf) {
  if (widthOf(text) <= width) return text;
  const std::function<bool(const QString&, qsizetype)> levels[] = {
      sectionEnd, wordEnd, [](const QString& t, qsizetype i) { return !insideNumber(t, i); }};
  for (const auto& allowed : levels) {
    // Longest first: the first cut that fits keeps the most of the text.
    for (qsizetype i = text.size() - 1; i > 0; --i) {
      if (!allowed(text, i) || insideNumber(text, i)) continue;
      QString head = text.left(i);
      while (!head.isEmpty() && isBlank(head.back())) head.chop(1);
      if (head.isEmpty()) continue;
      const QString cut = head + kEllipsis;
      if (widthOf(cut) <= width) return cut;
    }
  }
  return QString(kEllipsis);
}
