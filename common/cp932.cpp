#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace cp932 {
namespace {

// iconv descriptors are not thread-safe; the program is single-threaded but guard anyway.
struct Converter {
  iconv_t cd;
  std::mutex m;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
  // Converts `in`; an unconvertible sequence becomes `bad` and the rest goes on.
  QByteArray run(std::string_view in, const char* bad, size_t badLen, bool utf8Source) {
    QByteArray out;
    if (cd == iconv_t(-1)) return QByteArray(in.data(), int(in.size()));
    std::lock_guard<std::mutex> lock(m);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(int(in.size() * 2 + 16));
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
      const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
      if (r != size_t(-1)) break;
      if (errno == E2BIG) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = size_t(out.size() - used);
        continue;
      }
      // EILSEQ or EINVAL: put the replacement and skip one unit of input.
      if (dstLeft < badLen + 8) {
        const qsizetype used = dst - out.data();
        out.resize(out.size() * 2 + 16);
        dst = out.data() + used;
        dstLeft = size_t(out.size() - used);
      }
      memcpy(dst, bad, badLen);
      dst += badLen;
      dstLeft -= badLen;
      size_t unit = 1;
      if (utf8Source) {
        const unsigned char lead = static_cast<unsigned char>(*src);
        unit = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      }
      const size_t skip = std::min(unit, srcLeft);
      src += skip;
      srcLeft -= skip;
    }
    out.resize(int(dst - out.data()));
    return out;
  }
};

Converter& toUnicode() {
  static Converter c("UTF-8", "CP932");
  return c;
}
Converter& fromUnicode() {
  static Converter c("CP932", "UTF-8");
  return c;
}

bool g_pretendMissing = false;

}  // namespace

bool available() {
  return !g_pretendMissing && toUnicode().cd != iconv_t(-1) && fromUnicode().cd != iconv_t(-1);
}

void pretendMissing(bool missing) { g_pretendMissing = missing; }

bool isAscii(std::string_view bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80) return false;
  return true;
}

QString decode(std::string_view bytes) {
  if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  const QByteArray utf8 = toUnicode().run(bytes, "\xEF\xBF\xBD", 3, false);
  return QString::fromUtf8(utf8);
}

QByteArray encode(const QString& text) {
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return text.toLatin1();
  const QByteArray utf8 = text.toUtf8();
  // Skip a whole UTF-8 sequence for a character the code page lacks.
  return fromUnicode().run(std::string_view(utf8.constData(), size_t(utf8.size())), "?", 1, true);
}

int byteLength(const QString& text) { return int(encode(text).size()); }

QString cutBytes(const QString& text, int maxBytes) {
  QString out;
  int used = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    int n = 1;
    qsizetype units = 1;
    if (c.isHighSurrogate() && i + 1 < text.size()) {
      units = 2;
      n = 1;  // not in the code page: becomes one "?"
    } else if (c.unicode() >= 0x80) {
      n = int(encode(QString(c)).size());
    }
    if (used + n > maxBytes) break;
    used += n;
    out += text.mid(i, units);
    i += units - 1;
  }
  while (!out.isEmpty() && out.back() == u' ') out.chop(1);
  return out;
}

}  // namespace cp932
