#include "common/text_utils.h"

#include <cmath>

QString SplitPath(const QString& path, int mode) {
  const int cut = path.lastIndexOf(QLatin1Char('/')) + 1;
  switch (mode) {
    case 0: return path.left(cut);
    case 1: return path.mid(cut);
    case 2: return path.left(cut) + QLatin1Char('/') + path.mid(cut);
    default: return QString();
  }
}

static bool isDelimiter(QChar c, int code) {
  switch (code) {
    case 0: return c == u' ' || c == u'\t';
    case 1: return c == u'\t';
    case 2: return c == u' ';
    case -1: return c == QChar(0);
    case -2: return c == QChar(0) || c == u' ' || c == u'\t';
    default: return c.unicode() == code;
  }
}

QStringList GetCmdL(const QString& text, int code) {
  QStringList raw;
  int start = -1;
  for (int i = 0; i <= text.size(); ++i) {
    const bool delim = i == text.size() || isDelimiter(text.at(i), code);
    if (delim) {
      if (start >= 0) {
        if (raw.size() == kMaxCmdPieces) break;
        raw.append(text.mid(start, i - start));
        start = -1;
      }
    } else if (start < 0) {
      start = i;
    }
  }
  QStringList pieces;
  for (const QString& p : raw) {
    const bool continuation = p.contains(u'/') && !p.startsWith(u'/');
    if (continuation && !pieces.isEmpty() && pieces.last().startsWith(u'/'))
      pieces.last() += QLatin1Char(' ') + p;
    else
      pieces.append(p);
  }
  return pieces;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
  if (find.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  int from = 0;
  for (;;) {
    const int at = text.indexOf(find, from);
    if (at < 0) break;
    out += QStringView(text).mid(from, at - from);
    out += replacement;
    from = at + find.size();
  }
  out += QStringView(text).mid(from);
  return out;
}

float RoundValue(double v, int mode, int d) {
  const double scale = std::pow(10.0, -d);
  const double unit = std::pow(10.0, d);
  switch (mode) {
    case 1: return float(std::floor(v * scale + 0.01) * unit);
    case 2: return float(std::floor(v * scale + 0.99) * unit);
    case 3: return float(std::floor(v * scale + 0.5) * unit);
    case 4: return float(std::floor(v * std::pow(10.0, -d - 1) * 2 + 0.99) * std::pow(10.0, d + 1) * 0.5);
    default: return float(v);
  }
}

QString PeriodLabel(const QDateTime& first, const QDateTime& last) {
  const QString a = first.date().toString(QStringLiteral("yyyy.MM.dd"));
  if (first.date() == last.date()) return QStringLiteral("【") + a + QStringLiteral("】");
  return QStringLiteral("【") + a + QStringLiteral("～") + last.date().toString(QStringLiteral("yyyy.MM.dd")) +
         QStringLiteral("】");
}

QString FormatCount(qint64 n) {
  QString digits = QString::number(n < 0 ? -n : n);
  for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString WithSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\n', u' ');
  return text;
}
