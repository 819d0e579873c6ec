#pragma once
// Which imports' rows a reader may see, from the server's three small tables of imports:
// claims (written before an import sends its first row, and again now and then while it
// runs), records (written once every row is stored) and withdrawals (an import taken
// back). The rows themselves never change state; only these tables do.
//
// The rule, whatever order the statements land in:
// - an import shows once it is recorded and not withdrawn;
// - of the imports of one file (name and first MiB) that are not asked to import again,
//   only the one of the smallest id shows: two runs of one file at once store it once;
// - a record without a claim (made before claims existed) shows as it always did.
// A reader sees rows of ids up to the largest id it knows, except the hidden ones: an
// import claims an id larger than every claim it can see before it sends rows (see
// `claimIsLargest`), so an import a reader does not know yet cannot show to it.

#include "platform/db/engine.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace db::clickhouse {

using ImportedFile = ServerDatabase::ImportedFile;

struct ImportClaim {
  quint64 importId = 0;
  QString name;
  QString headHash;
  QString host;
  bool again = false;
  QDateTime last;  // the latest claim of this import (UTC): it claims again while it runs
};

struct Withdrawal {
  QDateTime at;  // UTC
  bool collected = false;  // its rows are deleted
};

class ImportLedger {
 public:
  void addClaim(const ImportClaim& claim);
  void addRecord(const ImportedFile& record);
  void addWithdrawal(quint64 importId, const QDateTime& at, bool collected);

  // The filter of rows a reader may see, on the column `idColumn` (already quoted).
  QString visibleFilter(const QString& idColumn) const;
  bool visible(quint64 importId) const;
  // The import of this file that shows, if any.
  std::optional<ImportedFile> shownImport(const QString& name, const QString& headHash) const;
  // The largest id of any import the tables know; 0 when none.
  quint64 largestId() const { return largest_; }

  // What a collection removes at `now` (UTC): imports claimed and never recorded whose
  // last claim is older than `minAgeSeconds`, recorded imports that lost to another of
  // the same file and were recorded that long ago, and withdrawn imports whose rows are
  // still there (at once when they never showed, otherwise after that age, so that no
  // reader is cut short in the middle of a query).
  struct Collectable {
    quint64 importId = 0;
    bool withdrawn = false;  // already withdrawn; otherwise withdraw it first
  };
  QVector<Collectable> collectable(const QDateTime& now, qint64 minAgeSeconds) const;

  bool recorded(quint64 id) const { return records_.contains(id); }

 private:
  bool withdrawn(quint64 id) const { return withdrawals_.contains(id); }
  // The smallest id of the recorded imports of a file that were not asked for again and
  // are not withdrawn; 0 when none.
  quint64 winnerOf(const QString& name, const QString& headHash) const;

  QHash<quint64, ImportClaim> claims_;
  QHash<quint64, ImportedFile> records_;
  QHash<quint64, Withdrawal> withdrawals_;
  quint64 largest_ = 0;
};

// Whether the claim `own` may send rows: no claim of another import is larger.
inline bool claimIsLargest(quint64 own, quint64 largestSeen) { return largestSeen <= own; }

}  // namespace db::clickhouse
