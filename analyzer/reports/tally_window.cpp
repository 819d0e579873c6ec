#include "analyzer/reports/tally_window.h"

#include "platform/db/engine.h"

#include "analyzer/reports/tally_texts.h"
#include "common/show_msg.h"

TallyWindowKeys TallyKeys(TallyReport report) {
  switch (report) {
    case TallyReport::Url:
      return {QStringLiteral("TargetURL3"), QStringLiteral("SWinSize1"), QStringLiteral("SubWidth"),
              QStringLiteral("SubHeight"), QStringLiteral("ColWidth2")};
    case TallyReport::ClientUrl:
      return {QStringLiteral("TargetURL2"), QStringLiteral("SWinSize2"), QStringLiteral("SubWidth2"),
              QStringLiteral("SubHeight2"), QString()};
    case TallyReport::UrlTime:
      return {QStringLiteral("TargetURL4"), QStringLiteral("SWinSize3"), QStringLiteral("SubWidth3"),
              QStringLiteral("SubHeight3"), QString()};
  }
  return {};
}

QString TallyWindowCaption(TallyReport report) {
  switch (report) {
    case TallyReport::Url: return QStringLiteral("URL集計表");
    case TallyReport::ClientUrl: return QStringLiteral("ｸﾛｽ集計表(ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ×対象URL)");
    case TallyReport::UrlTime: return QStringLiteral("ｸﾛｽ集計表(対象URL×接続日時)");
  }
  return QString();
}

QString TallyCountText(TallyReport report, qint64 rows) {
  return report == TallyReport::Url ? UrlTallyCountText(rows) : CrossTallyCountText(rows);
}

QString DbErrorText(int code, const QString& text) {
  return QStringLiteral("ｴﾗｰ:") + QString::number(code) + u' ' + text;
}

void ReportCloseFailures(const QString& title, const QString& dbError, bool settingsWritten,
                         const QString& settingsPath) {
  if (!dbError.isEmpty()) ShowMsg(title, dbError, ui::MsgOk);
  if (!settingsWritten)
    ShowMsg(QStringLiteral("保存ｴﾗｰ"),
            QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした。\r\n") + settingsPath +
                QStringLiteral("\r\n") + title + QStringLiteral(" の設定は保存されていません。"),
            ui::MsgWarnOk);
}

QString CloseTallyDatabase(std::unique_ptr<db::Database>& database) {
  QString error;
  if (database) {
    try {
      database->close();
    } catch (const db::DbError& e) {
      error = DbErrorText(e.code(), e.text());
    }
    database.reset();
  }
  return error;
}
