// Which imports show, from claims, records and withdrawals landing in any order.

#include "platform/db/clickhouse/import_ledger.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <vector>

using db::clickhouse::ImportClaim;
using db::clickhouse::ImportedFile;
using db::clickhouse::ImportLedger;

namespace {

const QDateTime kNoon(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());

ImportClaim claimOf(quint64 id, const QString& name = QStringLiteral("ex261201.log"), bool again = false) {
  return ImportClaim{id, name, QStringLiteral("h-") + name, QStringLiteral("web1"), again, kNoon};
}

ImportedFile recordOf(quint64 id, const QString& name = QStringLiteral("ex261201.log")) {
  ImportedFile f;
  f.importId = id;
  f.name = name;
  f.headHash = QStringLiteral("h-") + name;
  f.rows = 10;
  f.importedAt = kNoon;
  return f;
}

int shownCount(const ImportLedger& l, std::initializer_list<quint64> ids) {
  return int(std::count_if(ids.begin(), ids.end(), [&](quint64 id) { return l.visible(id); }));
}

}  // namespace

// Three runs of one file: whatever order their claims and records land in, no moment
// shows two of them, and once all are recorded the smallest id shows.
TEST(ImportLedger, RunsOfOneFileShowOnceInEveryOrder) {
  struct Step {
    int run;
    bool record;
  };
  std::vector<Step> steps;
  for (int run = 0; run < 3; ++run) steps.push_back({run, false}), steps.push_back({run, true});
  std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
    return std::tie(a.run, a.record) < std::tie(b.run, b.record);
  });
  const quint64 ids[3] = {30, 10, 20};
  int orders = 0;
  do {
    bool claimFirst = true;
    for (int run = 0; run < 3; ++run) {
      const auto claim = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.run == run && !s.record; });
      const auto record = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.run == run && s.record; });
      claimFirst = claimFirst && claim < record;
    }
    if (!claimFirst) continue;
    ++orders;
    ImportLedger ledger;
    int recorded = 0;
    for (const Step& s : steps) {
      if (s.record) {
        ledger.addRecord(recordOf(ids[s.run]));
        ++recorded;
      } else {
        ledger.addClaim(claimOf(ids[s.run]));
      }
      EXPECT_EQ(shownCount(ledger, {10, 20, 30}), recorded > 0 ? 1 : 0);
    }
    EXPECT_TRUE(ledger.visible(10));
    ASSERT_TRUE(ledger.shownImport(QStringLiteral("ex261201.log"), QStringLiteral("h-ex261201.log")));
    EXPECT_EQ(ledger.shownImport(QStringLiteral("ex261201.log"), QStringLiteral("h-ex261201.log"))->importId, 10u);
  } while (std::next_permutation(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
    return std::tie(a.run, a.record) < std::tie(b.run, b.record);
  }));
  EXPECT_EQ(orders, 90);
}

TEST(ImportLedger, WithdrawalsAgainAndRecordsWithoutClaims) {
  ImportLedger l;
  // The winner withdrawn (its record failed as it landed): the next run of the file shows.
  l.addClaim(claimOf(10));
  l.addClaim(claimOf(20));
  l.addRecord(recordOf(10));
  l.addRecord(recordOf(20));
  EXPECT_FALSE(l.visible(20));
  l.addWithdrawal(10, kNoon, false);
  EXPECT_FALSE(l.visible(10));
  EXPECT_TRUE(l.visible(20));
  // Asked for again: a second copy shows beside the first.
  l.addClaim(claimOf(30, QStringLiteral("ex261201.log"), true));
  l.addRecord(recordOf(30));
  EXPECT_TRUE(l.visible(20));
  EXPECT_TRUE(l.visible(30));
  // A record made before claims existed shows as it did; an id with no record does not.
  l.addRecord(recordOf(5, QStringLiteral("old.log")));
  EXPECT_TRUE(l.visible(5));
  EXPECT_FALSE(l.visible(7));
  // A rotated log reusing a name with other content is another file.
  ImportedFile rotated = recordOf(40);
  rotated.headHash = QStringLiteral("other");
  l.addClaim(ImportClaim{40, rotated.name, rotated.headHash, QStringLiteral("web1"), false, kNoon});
  l.addRecord(rotated);
  EXPECT_TRUE(l.visible(40));
  EXPECT_TRUE(l.visible(20));
}

TEST(ImportLedger, TheFilterShowsKnownImportsOnly) {
  ImportLedger l;
  EXPECT_EQ(l.visibleFilter(QStringLiteral("`i`")), QStringLiteral("`i` <= 0"));
  l.addClaim(claimOf(10));
  l.addRecord(recordOf(10));
  EXPECT_EQ(l.visibleFilter(QStringLiteral("`i`")), QStringLiteral("`i` <= 10"));
  l.addClaim(claimOf(12, QStringLiteral("b.log")));  // running
  l.addClaim(claimOf(11));                           // lost to 10 once recorded
  l.addRecord(recordOf(11));
  l.addWithdrawal(9, kNoon, true);  // collected, yet kept out
  EXPECT_EQ(l.visibleFilter(QStringLiteral("`i`")), QStringLiteral("`i` <= 12 AND `i` NOT IN (9,11,12)"));
}

TEST(ImportLedger, ACollectionTakesWhatNoImportWillShow) {
  ImportLedger l;
  const QDateTime later = kNoon.addSecs(600);
  l.addClaim(claimOf(10));  // killed: never recorded, silent for ten minutes
  ImportClaim running = claimOf(11, QStringLiteral("b.log"));
  running.last = later.addSecs(-60);  // renewed a minute ago
  l.addClaim(running);
  l.addClaim(claimOf(12, QStringLiteral("c.log")));
  l.addRecord(recordOf(12, QStringLiteral("c.log")));  // shows: stays
  l.addClaim(claimOf(13, QStringLiteral("c.log")));
  l.addRecord(recordOf(13, QStringLiteral("c.log")));  // lost to 12
  l.addWithdrawal(14, later, false);  // taken back before its record: at once
  l.addClaim(claimOf(15, QStringLiteral("d.log")));
  l.addRecord(recordOf(15, QStringLiteral("d.log")));
  l.addWithdrawal(15, later, false);  // it showed: not before the age
  l.addWithdrawal(16, kNoon, true);   // collected already
  QVector<quint64> ids;
  for (const auto& c : l.collectable(later, 600)) ids << c.importId;
  EXPECT_EQ(ids, (QVector<quint64>{10, 13, 14}));
  ids.clear();
  for (const auto& c : l.collectable(later.addSecs(600), 600)) ids << c.importId;
  EXPECT_EQ(ids, (QVector<quint64>{10, 11, 13, 14, 15}));
}
