/*
 * Turns a finished ReportData into a file, picking the JSON or HTML writer, and builds the
 * target-URL text a report heading shows. Neither throws: SaveReport reports failure as text, with
 * an empty string meaning written, and ReportTargetText gives an empty string for the every-URL
 * choice.
 */
#include "analyzer/reports/report_file.h"

#include "analyzer/browse/list_texts.h"
#include "analyzer/reports/report_html.h"
#include "analyzer/reports/report_json.h"

#include <QSaveFile>

QString SaveReport(const QString& path, const ReportData& report, bool json) {
  const QByteArray bytes = json ? ReportJson(report) : ReportHtml(report);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return path + QStringLiteral(" を作成できません。(") + file.errorString() + u')';
  // flush() first: commit() alone would not notice buffered bytes that failed.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    return path + QStringLiteral(" に書き込めません。(") + file.errorString() + u')';
  return {};
}

QString ReportTargetText(int targetChoice, const QString& specifiedUrl) {
  if (targetChoice == TargetAll) return {};
  QString text = TargetUrlChoices().value(targetChoice);
  if (targetChoice == TargetSpecified) text += u'(' + specifiedUrl.trimmed() + u')';
  return text;
}
