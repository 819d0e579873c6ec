// The statements of the server layout.

#include "platform/db/clickhouse/layout.h"

#include "platform/db/clickhouse/translate.h"

#include <QRegularExpression>
#include <QUrl>

namespace db::clickhouse {

using dialect::to_clickhouse::quoteName;
using dialect::to_clickhouse::sqlString;

// An empty database leaves the quoted table name alone; otherwise the quoted database, a dot and
// the quoted table are joined.
QString qualified(const QString& database, const QString& table) {
  return database.isEmpty() ? quoteName(table) : quoteName(database) + u'.' + quoteName(table);
}

// The order matches the column list of the files table written in layoutStatements, so the two
// change together.
QStringList filesColumns() {
  return {QStringLiteral("name"), QStringLiteral("size"), QStringLiteral("head_sha256"), QStringLiteral("rows"),
          QStringLiteral("imported_at"), QStringLiteral("host"), kImportIdColumn};
}

namespace {

// Text, and any value the switch does not return for, becomes String; every DateTime column is
// fixed to UTC.
QString serverType(FieldType type) {
  switch (type) {
    case FieldType::DateTime: return QStringLiteral("DateTime('UTC')");
    case FieldType::Long: return QStringLiteral("Int64");
    case FieldType::Double: return QStringLiteral("Float64");
    case FieldType::Text: break;
  }
  return QStringLiteral("String");
}

// The distributed table copies its columns from the shard table (name plus kShardSuffix), so that
// table must be created first. rand() as the sharding key spreads inserted rows over the shards at
// random.
QString distributedOver(const QString& database, const QString& name, const QString& cluster) {
  return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + qualified(database, name) + QStringLiteral(" AS ") +
         qualified(database, name + kShardSuffix) +
         QStringLiteral(" ENGINE = Distributed(%1, %2, %3, rand())")
             .arg(sqlString(cluster), sqlString(database), sqlString(name + kShardSuffix));
}

}  // namespace

// The database comes first, then the tables. Every log row carries import_id and line_no after the
// user's fields, ordered by (time, import, line) within monthly partitions. Without a cluster one
// plain log table and one files table are made. With a cluster each gets a shard table followed by
// a distributed table over it.
QStringList layoutStatements(const QString& database, const QString& table, const QVector<FieldDef>& fields,
                             const QString& timeColumn, const QString& cluster) {
  QStringList columns;
  for (const FieldDef& f : fields) columns << quoteName(f.name) + u' ' + serverType(f.type);
  columns << quoteName(kImportIdColumn) + QStringLiteral(" UInt64") << quoteName(kLineColumn) + QStringLiteral(" UInt64");
  const QString logEngine = QStringLiteral("ENGINE = MergeTree PARTITION BY toYYYYMM(%1) ORDER BY (%1, %2, %3)")
                                .arg(quoteName(timeColumn), quoteName(kImportIdColumn), quoteName(kLineColumn));
  const QString filesColumnsSql =
      QStringLiteral("(`name` String, `size` UInt64, `head_sha256` String, `rows` UInt64, "
                     "`imported_at` DateTime('UTC'), `host` String, `import_id` UInt64)");
  const QString filesEngine = QStringLiteral("ENGINE = MergeTree ORDER BY (`name`, `import_id`)");
  QStringList out{QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteName(database)};
  const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS ");
  if (cluster.isEmpty()) {
    out << create + qualified(database, table) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
               QStringLiteral(") ") + logEngine;
    out << create + qualified(database, kFilesTable) + u' ' + filesColumnsSql + u' ' + filesEngine;
    return out;
  }
  out << create + qualified(database, table + kShardSuffix) + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
             QStringLiteral(") ") + logEngine;
  out << distributedOver(database, table, cluster);
  out << create + qualified(database, kFilesTable + kShardSuffix) + u' ' + filesColumnsSql + u' ' + filesEngine;
  out << distributedOver(database, kFilesTable, cluster);
  return out;
}

// Each table body is used as it stands for the plain or the shard table, and the list order is the
// order of the returned statements.
QStringList ledgerStatements(const QString& database, const QString& cluster) {
  const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS ");
  const QList<std::pair<QString, QString>> tables{
      {kWithdrawnTable,
       QStringLiteral("(`import_id` UInt64, `withdrawn_at` DateTime('UTC'), `collected` UInt8, `why` String) "
                      "ENGINE = MergeTree ORDER BY `import_id`")},
      {kClaimsTable,
       QStringLiteral("(`name` String, `head_sha256` String, `import_id` UInt64, `again` UInt8, `host` String, "
                      "`claimed_at` DateTime('UTC'), `token` UInt64) ENGINE = MergeTree ORDER BY `import_id`")}};
  QStringList out;
  for (const auto& [name, body] : tables) {
    if (cluster.isEmpty()) {
      out << create + qualified(database, name) + u' ' + body;
      continue;
    }
    out << create + qualified(database, name + kShardSuffix) + u' ' + body;
    out << distributedOver(database, name, cluster);
  }
  return out;
}

bool isStoreTable(const QString& name) {
  return name == kFilesTable || name == kClaimsTable || name == kWithdrawnTable;
}

// The cluster is the first engine argument, taken either as a quoted string with backslash escapes
// then undone, or as a bare or backquoted name up to the comma. Example: "Distributed('c1', 'db',
// 't_shard', rand())" gives c1, while "MergeTree ORDER BY x" gives an empty string.
QString clusterOfEngine(const QString& engineFull) {
  static const QRegularExpression re(QStringLiteral(R"(^\s*Distributed\s*\(\s*(?:'((?:[^'\\]|\\.)*)'|`?([^,`']+)`?)\s*,)"));
  const auto m = re.match(engineFull);
  if (!m.hasMatch()) return {};
  QString name = m.captured(1).isEmpty() ? m.captured(2).trimmed() : m.captured(1);
  name.replace(QStringLiteral("\\'"), QStringLiteral("'"));
  name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  return name;
}

// Only the host changes: scheme, port, user and path of `base` stay, so every address is reached
// on the same port. An empty address list gives no URLs.
QStringList serverUrls(const QString& base, const QStringList& addresses) {
  QStringList out;
  for (const QString& a : addresses) {
    QUrl url(base);
    url.setHost(a);
    out << url.toString();
  }
  return out;
}

}  // namespace db::clickhouse
