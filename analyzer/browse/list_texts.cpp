/*
 * Builds the list windows' texts from one table of per-view strings indexed by view kind 1 to 5.
 * The successful-access mark is added for every view but the error view. Counts are formatted by
 * FormatCount.
 */
#include "analyzer/browse/list_texts.h"

#include "analyzer/browse/browse_state.h"
#include "common/text_utils.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct KindTexts {
  const char* name;     // frame caption after "表示内容："
  const char* caption;  // list window caption
  const char* label;    // status bar view label
};
// Row 0 stays empty so the table is indexed by kind directly; validKind keeps every other index
// out.
const KindTexts kKinds[6] = {
    {"", "", ""},
    {"全ｱﾄﾞﾚｽ", "全ｱﾄﾞﾚｽ表示", "全ｱﾄﾞﾚｽ対象"},
    {"ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ表示", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象"},
    {"ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ表示", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ対象"},
    {"指定ｱﾄﾞﾚｽ", "指定ｱﾄﾞﾚｽ表示", "指定ｱﾄﾞﾚｽ対象"},
    {"ｱｸｾｽｴﾗｰ", "ｱｸｾｽｴﾗｰ表示", "ｱｸｾｽｴﾗｰ対象"},
};

bool validKind(int kind) { return kind >= 1 && kind <= 5; }

}  // namespace

QString ViewName(int kind) { return validKind(kind) ? QString::fromUtf8(kKinds[kind].name) : QString(); }

QString ViewCaption(int kind, bool okOnly) {
  if (!validKind(kind)) return QString();
  return QString::fromUtf8(kKinds[kind].caption) + NarrowingMark(kind, okOnly);
}

QString NarrowingMark(int kind, bool okOnly) {
  return okOnly && kind != ViewErrors ? QStringLiteral("(正常ｱｸｾｽ分)") : QString();
}

QString FrameCaption(int kind) { return QStringLiteral("表示内容：") + ViewName(kind); }

QString ViewLabel(int kind, bool okOnly) {
  if (!validKind(kind)) return QString();
  QString label = QString::fromUtf8(kKinds[kind].label);
  if (okOnly && kind != ViewErrors) label += QStringLiteral("[正常ｱｸｾｽ分のみ]");
  return label;
}

QString CaptionWithCount(const QString& caption, qint64 rowCount) {
  const QString tail = QStringLiteral("：抽出件数 ") + FormatCount(rowCount) + QStringLiteral("件");
  // The caption is cut at its first full-width colon, so a count already there is replaced rather
  // than repeated; a caption with no colon is kept whole and gets the count appended.
  const qsizetype at = caption.indexOf(u'：');
  return (at < 0 ? caption : caption.left(at)) + tail;
}

QString ListStatusText(const QString& periodLabel, qint64 recordCount, qint64 rowCount,
                       const QString& viewLabel) {
  // The period label is put first with no separator added, so any spacing it needs must already be
  // part of it.
  return periodLabel + QStringLiteral("総ﾚｺｰﾄﾞ数 ") + FormatCount(recordCount) +
         QStringLiteral("件 ／ 抽出件数 ") + FormatCount(rowCount) + QStringLiteral("件（") +
         viewLabel + QStringLiteral("）");
}

QStringList TargetUrlChoices() {
  return {QStringLiteral("ﾃﾞﾌｫﾙﾄﾄﾞｷｭﾒﾝﾄ"), QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ"), QStringLiteral("ﾃﾞｰﾀ"),
          QStringLiteral("全URL"), QStringLiteral("指定URL")};
}

QString TargetUrlTip() {
  // kCrLf puts the second hint on a line of its own in the tooltip.
  return QStringLiteral("'?' や '*' のﾜｲﾙﾄﾞｶｰﾄﾞが使用できます。") + kCrLf +
         QStringLiteral("先頭に 'NOT' を付けると「それを除く」検索が可能です。");
}
