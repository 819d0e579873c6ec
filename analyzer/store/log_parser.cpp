/*
 * Checks whether a file is a log this program can read and prepares the URL filter applied to each
 * line. ChkLogFile opens a LineReader on a path or an open device, and checkLines decides the log
 * kind from the first line and the next non-empty one, asking the user when neither matches.
 * NotExtList turns the filter mode and the extension settings into a list, and GetNotExtList
 * stores it in the session. UrlFilter upper-cases that list once so that drops can match raw line
 * bytes, and falls back to ChkNotExt on decoded text when either side holds non-ASCII bytes.
 */
#include "analyzer/store/log_parser.h"

#include "logformats/line_reader.h"
#include "logformats/log_kind.h"
#include "common/cp932.h"
#include "common/run_errors.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

#include <algorithm>
#include <cstring>

namespace store {
namespace {

// Only ASCII letters change, so bytes above 0x7F, including code-page multibyte bytes, pass
// through unchanged.
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Case-insensitive substring search over raw bytes; the needle must already be upper-case. An
// empty needle matches nothing, the same as an empty entry in ChkNotExt. Example: hay "/a/b.gif"
// and needle ".GIF" fail on the first character at positions 0 to 3, and at 4 all four bytes
// match, so the result is true.
bool containsNoCase(std::string_view hay, const std::string& upperNeedle) {
  const std::size_t n = upperNeedle.size();
  if (n == 0 || n > hay.size()) return false;
  const char first = upperNeedle[0];
  for (std::size_t i = 0; i + n <= hay.size(); ++i) {
    if (upper(hay[i]) != first) continue;
    std::size_t k = 1;
    while (k < n && upper(hay[i + k]) == upperNeedle[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

}  // namespace

// allAscii_ becomes false as soon as any entry holds a non-ASCII character. Upper-cased copies are
// still kept for every entry, but drops uses them only while allAscii_ holds.
UrlFilter::UrlFilter(int mode, const QStringList& list) : mode_(mode), list_(list) {
  for (const QString& entry : list) {
    if (!cp932::isAscii(entry.toStdString())) allAscii_ = false;
    upperAscii_.push_back(entry.toUpper().toStdString());
  }
}

// An empty URL is never dropped. In mode 3 a match keeps the line and no match drops it; in other
// modes a match drops it. The byte path runs only when both the list and the URL are ASCII.
// Otherwise the URL is decoded from the code page and ChkNotExt decides.
bool UrlFilter::drops(std::string_view url) const {
  if (url.empty()) return false;
  const bool keepOnMatch = mode_ == 3;
  if (allAscii_ && cp932::isAscii(url)) {
    for (const std::string& e : upperAscii_)
      if (containsNoCase(url, e)) return !keepOnMatch;
    return keepOnMatch;
  }
  return ChkNotExt(mode_, list_, cp932::decode(url));
}

// Field 13 is the target URL that the filter checks.
bool GetWebItem(std::string_view line, const UrlFilter& filter, LogItem& item) {
  logformats::splitIisLine(line, item);
  return filter.keeps(item.field[13]);
}

}  // namespace store

namespace {

int checkLines(logformats::LineReader& reader, const QString& path, logformats::LogKind* kind);

}  // namespace

// A reader that cannot open the path is reported as FileNotFound, with the reader's own error
// text.
int ChkLogFile(const QString& path, logformats::LogKind* kind) {
  logformats::LineReader reader;
  if (!reader.open(path))
    throw LogFileError{path + QStringLiteral(": ") + reader.errorText(), run_error::FileNotFound};
  return checkLines(reader, path, kind);
}

int ChkLogFile(const QString& path, std::unique_ptr<QIODevice> device, logformats::LogKind* kind) {
  logformats::LineReader reader;
  if (!reader.open(std::move(device)))
    throw LogFileError{path + QStringLiteral(": ") + reader.errorText(), run_error::FileNotFound};
  return checkLines(reader, path, kind);
}

namespace {

// Reads at most two meaningful lines, then closes the reader before any prompt is shown. An empty
// file, or a single line that is no NCSA request, throws PastEnd. A read error becomes ReadFailed.
int checkLines(logformats::LineReader& reader, const QString& path, logformats::LogKind* kind) {
  using logformats::LogKind;
  std::string_view line;
  std::string first, test;
  LogKind found = LogKind::Unknown;
  try {
    // The first line may be a heading of some kind; the second non-empty line decides,
    // unless the first is a W3C directive or the file's only request.
    const auto firstStatus = reader.next(line);
    if (firstStatus == logformats::LineReader::End)
      throw LogFileError{path + QStringLiteral(": 空のファイルです（入力ファイルの終わりを越えて読み込もうとしました）。"), run_error::PastEnd};
    // A first line that is not a Line status (too long, say) leaves first empty.
    if (firstStatus == logformats::LineReader::Line) first.assign(line);
    if (logformats::isW3cDirective(first)) found = LogKind::W3c;
    while (found == LogKind::Unknown) {
      const auto st = reader.next(line);
      if (st == logformats::LineReader::End) {
        found = logformats::recogniseLog(first, {});
        if (found == LogKind::NcsaCommon || found == LogKind::NcsaCombined) break;
        throw LogFileError{path + QStringLiteral(": ﾛｸﾞ行が1行しかありません（入力ファイルの終わりを越えて読み込もうとしました）。"), run_error::PastEnd};
      }
      if (st == logformats::LineReader::TooLong) {
        test.assign(1, 'x');  // far too long for a log line: refused below
        break;
      }
      line = store::trimBlanks(line);
      if (!line.empty()) {
        test.assign(line);
        found = logformats::recogniseLog(first, test);
        break;
      }
    }
  } catch (const logformats::LineReader::ReadError& e) {
    throw LogFileError{path + QStringLiteral(": ") + e.text, run_error::ReadFailed};
  }
  reader.close();
  if (kind) *kind = found;
  // The result is the comma count of the test line: a line with fifteen fields holds 14 commas and
  // returns 14.
  if (found == LogKind::Iis) return int(std::count(test.begin(), test.end(), ','));
  if (found != LogKind::Unknown) return 1;

  const QString text = cp932::decode(test);
  // Brackets, a dash and a quote all present are taken as an NCSA line, which only changes the
  // message shown.
  const bool ncsa = text.contains(u'[') && text.contains(u']') && text.contains(u'-') && text.contains(u'"');
  const QString tail = QStringLiteral("\r\n処理を中断する場合は「はい」、継続する場合は「いいえ」を選択してください。");
  const int answer =
      ncsa ? ShowMsg(QStringLiteral("読込不可"),
                     path + QStringLiteral("\r\n上記ﾌｧｲﾙはIISのNCSA形式ﾛｸﾞﾌｧｲﾙです。NCSA型式用のTavrin-N.exeをご使用下さい。") + tail, ui::MsgAskYesNo)
           : ShowMsg(QStringLiteral("読込ｴﾗｰ"), path + QStringLiteral("\r\n上記ﾌｧｲﾙはIISのﾛｸﾞﾌｧｲﾙではありません。") + tail, ui::MsgAskYesNo);
  // Yes stops the whole run (-1); any other answer skips this file (0).
  return answer == ui::ButtonYes ? -1 : 0;
}

}  // namespace

// Mode 0 gives one empty entry, which matches nothing. Mode 1 gives fixed image extensions. Modes
// 2 and 3 split their setting and prefix each piece with "."; for example, pieces "htm" and "html"
// give ".htm" and ".html". An unknown mode keeps `current`.
QStringList NotExtList(int mode, const QString& typ, const QString& hpc, const QStringList& current) {
  switch (mode) {
    case 0: return {QString()};
    case 1:
      return {QStringLiteral(".GIF"), QStringLiteral(".JPG"), QStringLiteral(".JPEG"), QStringLiteral(".PNG"),
              QStringLiteral(".BMP")};
    case 2:
    case 3: {
      const QString setting = mode == 2 ? typ : hpc;
      if (setting.isEmpty()) return {QString()};
      QStringList out;
      for (const QString& piece : GetCmdL(setting, 44)) out << QStringLiteral(".") + piece;
      // A setting that splits into nothing still yields one empty entry, never an empty list.
      if (out.isEmpty()) out << QString();
      return out;
    }
    default: return current;
  }
}

void GetNotExtList(Session& session) {
  session.notExtList =
      NotExtList(session.prefs.notExtFlg, session.prefs.notExtTyp, session.prefs.homePageExts, session.notExtList);
}

// Returns true when the line is dropped. Example: in mode 1, "/img/A.Gif" contains ".GIF", so the
// line is dropped. In mode 3 with [".HTM"], "/x.css" does not match, so that line is dropped too.
bool ChkNotExt(int mode, const QStringList& list, const QString& url) {
  if (url.isEmpty()) return false;
  const bool keepOnMatch = mode == 3;
  for (const QString& entry : list) {
    // An empty entry (an empty extension setting) matches nothing.
    if (!entry.isEmpty() && url.contains(entry, Qt::CaseInsensitive)) return !keepOnMatch;
  }
  return keepOnMatch;
}

QString CutBytes(const QString& text, int n) { return cp932::cutBytes(text, n); }

QString StatusText(const QString& code) {
  const QByteArray c = code.toLatin1();
  // A code with no label is stored as given.
  if (const char* s = store::statusLabel(std::string_view(c.constData(), std::size_t(c.size()))))
    return QString::fromUtf8(s);
  return code;
}
