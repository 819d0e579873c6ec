#include "analyzer/store/import_report.h"

#include "common/text_utils.h"
#include "platform/db/engine.h"

namespace store {

bool UnattendedImport::skipLine(const QString& /*path*/, const RunFailure& failure) {
  if (listed_ < kListed) {
    ++listed_;
    report_(QStringLiteral("skipped: 実行時ｴﾗｰが発生しました: ") + OneLine(failure.text()));
  } else {
    ++unlistedInFile_;
  }
  return true;
}

void UnattendedImport::fileEnded(const QString& path) {
  if (unlistedInFile_ > 0)
    report_(QStringLiteral("skipped: %1: %2 more lines that could not be stored (not listed)")
                .arg(path)
                .arg(unlistedInFile_));
  unlistedInFile_ = 0;
}

}  // namespace store

namespace {
QString shown(const QDateTime& t) {
  return t.isValid() ? db::displayText(t, db::FieldType::DateTime) : QStringLiteral("-");
}
}  // namespace

QString ImportClosingLine(const RunResult& run, const Session& session, const QString& out) {
  QString files = QString::number(run.filesTaken - run.filesPartial) + QStringLiteral(" files");
  if (run.filesPartial > 0) files += QStringLiteral(", %1 partly read").arg(run.filesPartial);
  return QStringLiteral("imported %1, %2 rows, %3 to %4 -> %5\n")
      .arg(files)
      .arg(run.rows)
      .arg(shown(session.periodFirst), shown(session.periodLast), out);
}

QString ImportSkipSummary(const RunResult& run) {
  QStringList parts;
  if (run.linesSkipped > 0)
    parts << QStringLiteral("%1 lines could not be stored and were skipped").arg(run.linesSkipped);
  if (run.valuesCut > 0) parts << QStringLiteral("%1 texts were cut to the size of their column").arg(run.valuesCut);
  return parts.join(QStringLiteral("; "));
}

bool ImportStoredNothing(const RunResult& run) {
  return run.rows == 0 && (run.linesSkipped > 0 || run.filesPartial > 0);
}
