#pragma once
// The texts of the log list windows: captions, frame captions, the status bar's view
// label and count text, and the target URL selector's entries.

#include <QString>
#include <QStringList>

QString ViewName(int kind);                  // "全ｱﾄﾞﾚｽ" ...
QString ViewCaption(int kind, bool okOnly);  // "全ｱﾄﾞﾚｽ表示" [+ NarrowingMark]
// "(正常ｱｸｾｽ分)" when only successful requests are counted (never for the error view).
QString NarrowingMark(int kind, bool okOnly);
QString FrameCaption(int kind);              // "表示内容：全ｱﾄﾞﾚｽ"
// The status bar's label of view `kind`: "全ｱﾄﾞﾚｽ対象" [+ "[正常ｱｸｾｽ分のみ]"]; "" for no view.
QString ViewLabel(int kind, bool okOnly);
// The caption with one "：抽出件数 N件" at its end.
QString CaptionWithCount(const QString& caption, qint64 rowCount);
QString ListStatusText(const QString& periodLabel, qint64 recordCount, qint64 rowCount,
                       const QString& viewLabel);

QStringList TargetUrlChoices();
QString TargetUrlTip();
