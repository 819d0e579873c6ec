#pragma once
// The server's tables: the log table with each row's place (the import and its line),
// and the table of imported files; on a cluster one of each on every shard with a
// distributed table over them. Statements on shards go to every server of the cluster
// by its address at the HTTP port the user gave: without a coordination service there is
// no other way to reach them all.

#include "platform/db/engine.h"

#include <QString>
#include <QStringList>

namespace db::clickhouse {

// The place columns every log row carries; a query never shows them.
inline const QString kImportIdColumn = QStringLiteral("import_id");
inline const QString kLineColumn = QStringLiteral("line_no");
// The table of imported files, and the suffix of the tables on the shards.
inline const QString kFilesTable = QStringLiteral("tavrin_files");
inline const QString kShardSuffix = QStringLiteral("_shard");
// The claims and withdrawals of imports (import_ledger.h).
inline const QString kClaimsTable = QStringLiteral("tavrin_claims");
inline const QString kWithdrawnTable = QStringLiteral("tavrin_withdrawn");

QString qualified(const QString& database, const QString& table);
// The columns of the files table, in order, as the layout makes them.
QStringList filesColumns();

QStringList layoutStatements(const QString& database, const QString& table, const QVector<FieldDef>& fields,
                             const QString& timeColumn, const QString& cluster);

// The statements that make the tables of claims and withdrawals: the withdrawals first,
// so that a database of an earlier layout can have its unrecorded rows withdrawn before
// the claims table (whose presence says that the ledger's rule holds) appears.
QStringList ledgerStatements(const QString& database, const QString& cluster);
// Whether a table is one of the store's own, never shown to a query.
bool isStoreTable(const QString& name);

// The cluster of a distributed table from its engine text ("Distributed('c', ...)");
// empty for any other engine.
QString clusterOfEngine(const QString& engineFull);

// The URL of every server of a cluster: `base` with the host replaced by each address.
QStringList serverUrls(const QString& base, const QStringList& addresses);

}  // namespace db::clickhouse
