// A database on a ClickHouse server or cluster.

#include "platform/db/clickhouse/answer.h"
#include "platform/db/clickhouse/http_link.h"
#include "platform/db/clickhouse/layout.h"
#include "platform/db/clickhouse/row_binary.h"
#include "platform/db/clickhouse/seek_set.h"
#include "platform/db/clickhouse/server_sets.h"
#include "platform/db/clickhouse/translate.h"
#include "platform/db/dialect.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QTimeZone>

#include <mutex>

namespace db {

namespace ch = clickhouse;
using dialect::to_clickhouse::quoteName;
using dialect::to_clickhouse::sqlString;

namespace {

const QString kFormat = QStringLiteral(" FORMAT TSVWithNamesAndTypes");

QString tsvEscaped(const QString& v) {
  QString out;
  for (QChar c : v) {
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case 0: out += QStringLiteral("\\0"); break;
      default: out += c;
    }
  }
  return out;
}

// Links name no database of their own: each statement names it where it needs one, so
// that a database still to be made does not stop the statements that make it.
ServerLogin withoutDatabase(ServerLogin login) {
  login.database.clear();
  return login;
}

[[noreturn]] void notOnServer() {
  throw DbError(QStringLiteral("ｻｰﾊﾞｰのﾃﾞｰﾀﾍﾞｰｽではできない操作です。"));
}

class ClickHouseDatabase : public ServerDatabase {
 public:
  explicit ClickHouseDatabase(const ServerLogin& login)
      : login_(login), link_(std::make_shared<ch::HttpLink>(withoutDatabase(login))) {
    const QByteArray answer =
        link_->run(QStringLiteral("SELECT version(), (SELECT count() FROM system.databases WHERE name = %1), "
                                  "(SELECT value FROM system.settings WHERE name = 'readonly')")
                       .arg(sqlString(login_.database)));
    const QList<QByteArray> parts = answer.trimmed().split('\t');
    if (parts.size() != 3) throw DbError(QStringLiteral("ｻｰﾊﾞｰ %1 の応答が読めません。").arg(shownName()));
    version_ = QString::fromUtf8(parts[0]);
    hasDatabase_ = parts[1] == "1";
    readOnly_ = parts[2] != "0";
  }

  // --- Database -----------------------------------------------------------------
  QString path() const override { return shownName(); }
  void close() override { link_.reset(); }

  QStringList tableNames() const override {
    QStringList out;
    for (const QString& t : tables().keys()) out << t;
    return out;
  }
  QVector<FieldDef> fields(const QString& table) const override {
    QVector<FieldDef> out;
    const auto& all = tables();
    const auto it = all.constFind(storedName(table));
    if (it == all.cend()) return out;
    for (const auto& [name, type] : it->columns)
      if (name != ch::kImportIdColumn && name != ch::kLineColumn) out << FieldDef{name, ch::fieldTypeOf(type), 255};
    return out;
  }
  void createTable(const QString&, const QVector<FieldDef>&) override { notOnServer(); }
  void createIndex(const QString&, const QString&) override {}
  std::int64_t execute(const QString&) override {
    throw DbError(QStringLiteral("ｻｰﾊﾞｰの行は取り込みでだけ変わります。"));
  }

  std::unique_ptr<RecordSet> openRecordSet(const QString& source, RecordSetKind kind) override {
    QString query = source.trimmed();
    if (!query.contains(u' ')) query = QStringLiteral("SELECT * FROM ") + dialect::bracketName(query.remove(u'[').remove(u']'));
    const auto t = dialect::to_clickhouse::translate(query, schema());
    const ch::Runner run = runner();
    // A set may outlive its database: sorting it by an expression then fails plainly.
    std::weak_ptr<ClickHouseDatabase*> self = self_;
    auto reopen = [self](const QString& q, RecordSetKind k) -> std::unique_ptr<RecordSet> {
      if (const auto db = self.lock()) return (*db)->openRecordSet(q, k);
      throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
    };
    if (t.kind == dialect::to_clickhouse::Translation::Kind::CrossTab)
      return ch::openCrossTabSet(run, t, source, kind, reopen);
    if (kind == RecordSetKind::Dynaset) {
      // A list of rows: read page by page, whatever its length.
      const auto runDialect = [self, run](const QString& q) {
        const auto db = self.lock();
        if (!db) throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
        return run(dialect::to_clickhouse::translate(q, (*db)->schema()).sql);
      };
      const auto fieldsOf = [this](const QString& table) { return fields(table); };
      if (auto seek = ch::openSeekSet(query, fieldsOf, runDialect, reopen)) return seek;
    }
    return ch::openPlainSet(run, t.sql, source, kind, reopen);
  }
  std::unique_ptr<RowAppender> appender(const QString&) override {
    throw DbError(QStringLiteral("ｻｰﾊﾞｰへの行は取り込みで送ります。"));
  }
  void beginTransaction() override {}
  void commit() override {}
  void rollback() override {}
  bool inTransaction() const override { return false; }
  void setPragma(const QString&) override {}
  void vacuum() override {}

  QVariant singleValue(const QString& query) override {
    auto rs = openRecordSet(query, RecordSetKind::Snapshot);
    if (rs->fieldCount() == 0) return {};
    rs->moveFirst();
    if (rs->eof()) return {};
    return rs->value(0);
  }
  std::int64_t rowCount(const QString& query) override {
    const auto t = dialect::to_clickhouse::translate(query, schema());
    if (t.kind == dialect::to_clickhouse::Translation::Kind::CrossTab)
      return openRecordSet(query, RecordSetKind::Snapshot)->recordCount();
    auto rows = runner()(QStringLiteral("SELECT count() FROM (") + t.sql + u')');
    if (!rows->next()) return 0;
    return rows->raw(0).toLongLong();
  }
  DayWalk walkDays(const QString& table, const QString& column, const QDate& from, const QDate& to,
                   const QString& condition, const std::array<bool, 7>& weekdays) override {
    DayWalk walk;
    if (!from.isValid() || !to.isValid() || from > to) return walk;
    // One grouped query: the days with rows, each with its first and last time.
    const QString c = dialect::bracketName(column);
    QString where = c + QStringLiteral(" between #") + from.toString(QStringLiteral("yyyy/MM/dd")) +
                    QStringLiteral(" 00:00:00# and #") + to.toString(QStringLiteral("yyyy/MM/dd")) +
                    QStringLiteral(" 23:59:59#");
    if (!condition.trimmed().isEmpty()) where += QStringLiteral(" AND (") + condition + u')';
    const QString query = QStringLiteral("SELECT DateValue(%1), Min(%1), Max(%1) FROM %2 WHERE %3 GROUP BY DateValue(%1)")
                              .arg(c, dialect::bracketName(table), where);
    auto rs = openRecordSet(query, RecordSetKind::Snapshot);
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
      const QDate day = rs->value(0).toDate();
      if (!weekdays[std::size_t(day.dayOfWeek() % 7)]) continue;
      const QDateTime first = rs->value(1).toDateTime(), last = rs->value(2).toDateTime();
      if (walk.days == 0) walk.first = first;
      walk.last = last;
      ++walk.days;
    }
    return walk;
  }
  std::function<void()> interrupter() const override {
    std::weak_ptr<ch::HttpLink> link = link_;
    return [link] {
      if (auto l = link.lock()) l->abortAll();
    };
  }
  QStringList indexNames(const QString&) const override { return {}; }
  void dropIndex(const QString&) override { notOnServer(); }

  // --- ServerDatabase -------------------------------------------------------------
  void createLayout(const QString& table, const QVector<FieldDef>& fields, const QString& timeColumn,
                    const QString& cluster) override {
    const QStringList statements = layoutStatements(login_.database, table, fields, timeColumn, cluster);
    QStringList urls{login_.url};
    if (!cluster.isEmpty()) urls = ch::serverUrls(login_.url, shardAddresses(cluster, false));
    for (const QString& url : urls) {
      ServerLogin each = withoutDatabase(login_);
      each.url = url;
      ch::HttpLink shard(each);
      for (const QString& s : statements) shard.run(s);
    }
    hasDatabase_ = true;
    tables_.reset();
  }
  QString serverVersion() override { return version_; }
  bool readOnly() const override { return readOnly_; }
  QString shownName() const override {
    return ch::shownUrl(login_.url) + QStringLiteral(" (") + login_.database + u')';
  }

  std::optional<ImportedFile> findImported(const QString& name, const QString& headHash) override {
    requireLayout();
    auto rows = runner()(QStringLiteral("SELECT name, size, head_sha256, rows, imported_at, host, import_id FROM %1 "
                                        "WHERE name = %2 AND head_sha256 = %3 ORDER BY import_id LIMIT 1")
                             .arg(qualified(ch::kFilesTable), sqlString(name), sqlString(headHash)));
    if (!rows->next()) return std::nullopt;
    ImportedFile f;
    f.name = rows->raw(0).toString();
    f.size = rows->raw(1).toLongLong();
    f.headHash = rows->raw(2).toString();
    f.rows = rows->raw(3).toLongLong();
    f.importedAt = QDateTime::fromString(rows->raw(4).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.importedAt.setTimeZone(QTimeZone::utc());
    f.host = rows->raw(5).toString();
    f.importId = rows->raw(6).toULongLong();
    return f;
  }
  quint64 newImportId() override {
    // Later imports get larger ids, so rows of equal times keep the order they were
    // imported in; the random part keeps ids of other machines apart.
    const quint64 candidate = (quint64(QDateTime::currentMSecsSinceEpoch()) << 20) |
                              (QRandomGenerator::global()->generate() & 0xFFFFF);
    lastImportId_ = std::max(candidate, lastImportId_ + 1);
    return lastImportId_;
  }
  std::unique_ptr<RowAppender> importAppender(const QString& table, quint64 importId) override {
    requireLayout();
    const auto& all = tables();
    const auto it = all.constFind(storedName(table));
    if (it == all.cend()) throw DbError(QStringLiteral("ﾃｰﾌﾞﾙ %1 がありません。").arg(table));
    QStringList names, types;
    for (const auto& [name, type] : it->columns) {
      if (name == ch::kImportIdColumn || name == ch::kLineColumn) continue;
      names << quoteName(name);
      types << type;
    }
    names << quoteName(ch::kLineColumn) << quoteName(ch::kImportIdColumn);
    types << QStringLiteral("UInt64");
    QByteArray fixed(8, '\0');
    for (int i = 0; i < 8; ++i) fixed[i] = char((importId >> (8 * i)) & 0xFF);
    const QString columns = names.join(QStringLiteral(", "));
    const auto insertInto = [&](const QString& target) {
      return QStringLiteral("INSERT INTO %1 (%2) FORMAT RowBinary").arg(qualified(target), columns);
    };
    QList<ch::InsertTarget> targets;
    const QString cluster = clusterOf(it.key());
    if (cluster.isEmpty()) {
      targets << ch::InsertTarget{link_, insertInto(it.key())};
    } else {
      // Each shard gets its blocks straight into its own table: no server sends rows on
      // to another, and every shard stores at the same time. One server of each shard
      // takes them; its replicas copy them as they copy every insert.
      for (const QString& url : ch::serverUrls(login_.url, shardAddresses(cluster, true))) {
        ServerLogin each = withoutDatabase(login_);
        each.url = url;
        targets << ch::InsertTarget{std::make_shared<ch::HttpLink>(each), insertInto(it.key() + ch::kShardSuffix)};
      }
    }
    return ch::makeRowBinaryAppender(targets, types, fixed, insertSettings());
  }
  void recordImported(const ImportedFile& f) override {
    requireLayout();
    const QString line = QStringList{tsvEscaped(f.name),
                                     QString::number(f.size),
                                     tsvEscaped(f.headHash),
                                     QString::number(f.rows),
                                     f.importedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     tsvEscaped(f.host),
                                     QString::number(f.importId)}
                             .join(u'\t') +
                         u'\n';
    link().run(QStringLiteral("INSERT INTO %1 (%2) FORMAT TabSeparated")
                   .arg(qualified(ch::kFilesTable), ch::filesColumns().join(QStringLiteral(", "))),
               line.toUtf8(), insertSettings());
  }
  QStringList dropImport(const QString& table, quint64 importId) override {
    const QString cluster = clusterOf(table);
    QStringList urls{login_.url};
    QString target = storedName(table);
    if (!cluster.isEmpty()) {
      target += ch::kShardSuffix;
      urls = ch::serverUrls(login_.url, shardAddresses(cluster, false));
    }
    QStringList unreached;
    for (const QString& url : urls) {
      try {
        ServerLogin each = withoutDatabase(login_);
        each.url = url;
        each.timeoutMs = std::min(login_.timeoutMs, 10000);
        ch::HttpLink server(each);
        server.run(QStringLiteral("ALTER TABLE %1 DELETE WHERE %2 = %3")
                       .arg(qualified(target), quoteName(ch::kImportIdColumn))
                       .arg(importId));
      } catch (const DbError&) {
        unreached << ch::shownUrl(url);
      }
    }
    return unreached;
  }

 private:
  struct Table {
    QVector<std::pair<QString, QString>> columns;  // name, server type
    QString engineFull;
  };
  using Tables = QMap<QString, Table>;

  ch::HttpLink& link() {
    if (!link_) throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
    return *link_;
  }
  void requireDatabase() const {
    if (!hasDatabase_)
      throw DbError(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ %1 がｻｰﾊﾞｰ %2 にありません。").arg(login_.database, ch::shownUrl(login_.url)));
  }
  void requireLayout() {
    if (!tables().contains(ch::kFilesTable))
      throw DbError(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ %1 には取り込みの記録がありません（ｻｰﾊﾞｰの用意ができていません）。")
                        .arg(login_.database));
  }
  // The addresses of the servers of `cluster`: every one, or one of each shard.
  QStringList shardAddresses(const QString& cluster, bool onePerShard) {
    const QString where = onePerShard ? QStringLiteral(" AND replica_num = 1 ORDER BY shard_num") : QString();
    const QByteArray answer = link().run(QStringLiteral("SELECT DISTINCT host_address FROM system.clusters WHERE cluster = %1%2")
                                             .arg(sqlString(cluster), where));
    QStringList addresses;
    for (const QByteArray& line : answer.split('\n'))
      if (!line.trimmed().isEmpty()) addresses << QString::fromUtf8(line.trimmed());
    if (addresses.isEmpty())
      throw DbError(QStringLiteral("ｸﾗｽﾀ %1 がｻｰﾊﾞｰ %2 の設定にありません。").arg(cluster, shownName()));
    return addresses;
  }
  QString qualified(const QString& table) const { return ch::qualified(login_.database, table); }
  ch::Settings querySettings() const { return {{QStringLiteral("database"), login_.database}}; }
  ch::Settings insertSettings() const {
    // A block on a cluster is stored on every shard before the insert returns.
    return {{QStringLiteral("database"), login_.database}, {QStringLiteral("insert_distributed_sync"), QStringLiteral("1")}};
  }
  ch::Runner runner() {
    std::shared_ptr<ch::HttpLink> l = link_;
    if (!l) throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
    const ch::Settings settings = querySettings();
    return [l, settings](const QString& sql) {
      return std::make_unique<ch::AnswerRows>(l->send(sql + kFormat, {}, settings));
    };
  }

  // Tables the user sees: not the shards' own, not the files record.
  const Tables& tables() const {
    std::lock_guard lock(tablesMutex_);
    if (tables_) return *tables_;
    requireDatabase();
    Tables all;
    const QString where = QStringLiteral(" WHERE database = %1 FORMAT TabSeparated").arg(sqlString(login_.database));
    const auto lines = [&](const QString& sql) {
      QList<QList<QByteArray>> out;
      for (const QByteArray& line : link_->run(sql + where).split('\n'))
        if (!line.isEmpty()) out << line.split('\t');
      return out;
    };
    for (const auto& f : lines(QStringLiteral("SELECT name, engine_full FROM system.tables")))
      if (f.size() == 2) all[QString::fromUtf8(f[0])].engineFull = QString::fromUtf8(f[1]);
    // The server lists each table's columns in their stored order.
    for (const auto& f : lines(QStringLiteral("SELECT table, name, type FROM system.columns")))
      if (f.size() == 3 && all.contains(QString::fromUtf8(f[0])))
        all[QString::fromUtf8(f[0])].columns.push_back({QString::fromUtf8(f[1]), QString::fromUtf8(f[2])});
    Tables shown;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      if (!it.key().endsWith(ch::kShardSuffix) && it.key() != ch::kFilesTable) shown.insert(it.key(), it.value());
    if (all.contains(ch::kFilesTable)) shown.insert(ch::kFilesTable, all[ch::kFilesTable]);
    tables_ = shown;
    return *tables_;
  }
  QString storedName(const QString& name) const {
    const Tables& all = tables();
    if (all.contains(name)) return name;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.key();
    return {};
  }
  QString clusterOf(const QString& table) const {
    const Tables& all = tables();
    const auto it = all.constFind(storedName(table));
    return it == all.cend() ? QString() : ch::clusterOfEngine(it->engineFull);
  }
  bool hasPlace(const QString& table) const {
    const Tables& all = tables();
    const auto it = all.constFind(table);
    if (it == all.cend()) return false;
    for (const auto& c : it->columns)
      if (c.first == ch::kImportIdColumn) return true;
    return false;
  }
  dialect::to_clickhouse::Schema schema() const {
    dialect::to_clickhouse::Schema s;
    s.table = [this](const QString& n) {
      const QString stored = storedName(n);
      return stored == ch::kFilesTable ? QString() : stored;
    };
    s.columns = [this](const QString& t) {
      QStringList out;
      for (const FieldDef& f : fields(t)) out << f.name;
      return out;
    };
    s.visible = [this](const QString& t) {
      if (!hasPlace(t)) return QString();
      // Rows of an import show once its file is recorded: an import that failed, or one
      // still running, shows nothing.
      return QStringLiteral("%1 GLOBAL IN (SELECT %1 FROM %2)").arg(quoteName(ch::kImportIdColumn), qualified(ch::kFilesTable));
    };
    s.place = [this](const QString& t) {
      return hasPlace(t) ? QStringList{ch::kImportIdColumn, ch::kLineColumn} : QStringList{};
    };
    return s;
  }

  ServerLogin login_;
  std::shared_ptr<ch::HttpLink> link_;
  std::shared_ptr<ClickHouseDatabase*> self_ = std::make_shared<ClickHouseDatabase*>(this);
  bool readOnly_ = false;
  QString version_;
  bool hasDatabase_ = false;
  mutable std::mutex tablesMutex_;
  mutable std::optional<Tables> tables_;
  quint64 lastImportId_ = 0;
};

}  // namespace

std::unique_ptr<ServerDatabase> ServerDatabase::connect(const ServerLogin& login) {
  const QUrl url(login.url);
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
    throw DbError(QStringLiteral("ｻｰﾊﾞｰの URL %1 が読めません（http:// か https:// で始めてください）。")
                      .arg(ch::shownUrl(login.url)));
  if (!url.userInfo().isEmpty())
    throw DbError(QStringLiteral("ｻｰﾊﾞｰの URL にﾕｰｻﾞ名やﾊﾟｽﾜｰﾄﾞを書かないでください。"));
  if (login.database.isEmpty()) throw DbError(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ名がありません。"));
  return std::make_unique<ClickHouseDatabase>(login);
}

QStringList ServerDatabase::layoutStatements(const QString& database, const QString& table,
                                             const QVector<FieldDef>& fields, const QString& timeColumn,
                                             const QString& cluster) {
  return ch::layoutStatements(database, table, fields, timeColumn, cluster);
}

}  // namespace db
