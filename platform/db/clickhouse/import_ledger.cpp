// Which imports show, from their claims, records and withdrawals.

#include "platform/db/clickhouse/import_ledger.h"

#include <QStringList>

#include <algorithm>

namespace db::clickhouse {

// Several claims of one id merge into one entry. The first is stored whole; later ones only move
// `last` to the latest time and keep `again` once any claim set it. So the entry does not depend
// on the order in which claim rows are read.
void ImportLedger::addClaim(const ImportClaim& claim) {
  largest_ = std::max(largest_, claim.importId);
  auto it = claims_.find(claim.importId);
  if (it == claims_.end()) {
    claims_.insert(claim.importId, claim);
    return;
  }
  if (claim.last > it->last) it->last = claim.last;
  it->again = it->again || claim.again;
}

// A second record of the same id replaces the first.
void ImportLedger::addRecord(const ImportedFile& record) {
  largest_ = std::max(largest_, record.importId);
  records_.insert(record.importId, record);
}

// Withdrawals of one id merge. `at` keeps the earliest valid time, and `collected` stays true once
// any row said so. For example, rows at 10:05 and then 10:00 leave 10:00.
void ImportLedger::addWithdrawal(quint64 importId, const QDateTime& at, bool collected) {
  largest_ = std::max(largest_, importId);
  Withdrawal& w = withdrawals_[importId];
  if (!w.at.isValid() || at < w.at) w.at = at;
  w.collected = w.collected || collected;
}

// Each call is one pass over every record. A record without a claim, or whose claim has `again`,
// never wins here, which is why visible() decides those before asking. Example: ids 7 and 4 of one
// file, both claimed without `again`, give 4.
quint64 ImportLedger::winnerOf(const QString& name, const QString& headHash) const {
  quint64 best = 0;
  for (auto it = records_.cbegin(); it != records_.cend(); ++it) {
    const quint64 id = it.key();
    if (withdrawn(id) || it->name != name || it->headHash != headHash) continue;
    const auto claim = claims_.constFind(id);
    if (claim == claims_.cend() || claim->again) continue;
    if (best == 0 || id < best) best = id;
  }
  return best;
}

// Checks run in this order. No record or any withdrawal hides the import. A record with no claim,
// or whose claim asked to import again, shows on its own. Otherwise it shows only as the winner of
// its file.
bool ImportLedger::visible(quint64 importId) const {
  const auto record = records_.constFind(importId);
  if (record == records_.cend() || withdrawn(importId)) return false;
  const auto claim = claims_.constFind(importId);
  if (claim == claims_.cend() || claim->again) return true;
  return winnerOf(record->name, record->headHash) == importId;
}

// Hidden ids come from claims not yet recorded, recorded imports that do not show, and every
// withdrawn id; duplicates go after sorting. Example: largest_ 12 with hidden {5, 9} gives `col <=
// 12 AND col NOT IN (5,9)`. Ids above largest_ are cut off by the first term.
QString ImportLedger::visibleFilter(const QString& idColumn) const {
  QVector<quint64> hidden;
  const auto consider = [&](quint64 id) {
    if (!visible(id)) hidden << id;
  };
  for (auto it = claims_.cbegin(); it != claims_.cend(); ++it)
    if (!records_.contains(it.key()) && !withdrawn(it.key())) consider(it.key());
  for (auto it = records_.cbegin(); it != records_.cend(); ++it)
    if (!withdrawn(it.key())) consider(it.key());
  // Withdrawn imports stay in the list even once collected: a run that went on after it
  // was taken for abandoned may still have sent rows.
  for (auto it = withdrawals_.cbegin(); it != withdrawals_.cend(); ++it) hidden << it.key();
  std::sort(hidden.begin(), hidden.end());
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
  QString filter = QStringLiteral("%1 <= %2").arg(idColumn).arg(largest_);
  if (hidden.isEmpty()) return filter;
  QStringList ids;
  ids.reserve(hidden.size());
  for (quint64 id : hidden) ids << QString::number(id);
  return filter + QStringLiteral(" AND %1 NOT IN (%2)").arg(idColumn, ids.join(u','));
}

// More than one record of a file can be visible (records without a claim, or claimed with
// `again`), and the smallest id among them is returned.
std::optional<ImportedFile> ImportLedger::shownImport(const QString& name, const QString& headHash) const {
  std::optional<ImportedFile> out;
  for (auto it = records_.cbegin(); it != records_.cend(); ++it)
    if (it->name == name && it->headHash == headHash && visible(it.key()) && (!out || it.key() < out->importId))
      out = *it;
  return out;
}

// An invalid time counts as old enough. A withdrawal of an import never recorded is listed at
// once, and already collected withdrawals are skipped. Records without a claim are never listed,
// since only claims are walked. The result is sorted by id.
QVector<ImportLedger::Collectable> ImportLedger::collectable(const QDateTime& now, qint64 minAgeSeconds) const {
  QVector<Collectable> out;
  const auto oldEnough = [&](const QDateTime& at) { return !at.isValid() || at.secsTo(now) >= minAgeSeconds; };
  for (auto it = claims_.cbegin(); it != claims_.cend(); ++it) {
    const quint64 id = it.key();
    if (withdrawn(id)) continue;
    const auto record = records_.constFind(id);
    if (record == records_.cend()) {
      if (oldEnough(it->last)) out << Collectable{id, false};
    } else if (!visible(id) && oldEnough(record->importedAt)) {
      out << Collectable{id, false};  // lost to an earlier import of the same file
    }
  }
  for (auto it = withdrawals_.cbegin(); it != withdrawals_.cend(); ++it)
    if (!it->collected && (!recorded(it.key()) || oldEnough(it->at))) out << Collectable{it.key(), true};
  std::sort(out.begin(), out.end(), [](const Collectable& a, const Collectable& b) { return a.importId < b.importId; });
  return out;
}

}  // namespace db::clickhouse
