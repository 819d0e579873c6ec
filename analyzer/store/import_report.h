#pragma once
// What an import run without anyone to answer (the batch command line) reports: each
// line that could not be stored, listed up to a limit and counted after it, and the
// closing lines that sum the run up.

#include "analyzer/store/guarded_run.h"
#include "analyzer/store/import_observer.h"
#include "analyzer/store/session.h"

#include <QString>
#include <functional>

namespace store {

// Skips every line that cannot become a row without asking, and writes it to `report`
// ("skipped: 実行時ｴﾗｰが発生しました: a.log 12行目: reason"). After kListed such lines in
// one run the others are only counted, and each file with unlisted ones gets one line
// saying how many.
class UnattendedImport : public ImportObserver {
 public:
  static constexpr qint64 kListed = 100;

  explicit UnattendedImport(std::function<void(const QString&)> report) : report_(std::move(report)) {}

  bool skipLine(const QString& path, const RunFailure& failure) override;
  void fileEnded(const QString& path) override;

 private:
  std::function<void(const QString&)> report_;
  qint64 listed_ = 0;
  qint64 unlistedInFile_ = 0;
};

}  // namespace store

// "imported 2 files, 1,850 rows, FIRST to LAST -> OUT", where files read only part way
// are counted apart ("imported 1 files, 1 partly read, ..."). Ends in a line break.
QString ImportClosingLine(const RunResult& run, const Session& session, const QString& out);
// The lines skipped and the texts cut, summed up; empty when there were none.
QString ImportSkipSummary(const RunResult& run);
// Whether the run stored no row although it met lines it had to skip or a file it could
// read only in part: nothing usable came of it.
bool ImportStoredNothing(const RunResult& run);
