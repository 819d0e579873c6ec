// A database on a ClickHouse server or cluster.

#include "platform/db/clickhouse/answer.h"
#include "platform/db/clickhouse/http_link.h"
#include "platform/db/clickhouse/import_ledger.h"
#include "platform/db/clickhouse/layout.h"
#include "platform/db/clickhouse/row_binary.h"
#include "platform/db/clickhouse/seek_set.h"
#include "platform/db/clickhouse/server_sets.h"
#include "platform/db/clickhouse/translate.h"
#include "platform/db/dialect.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QHash>
#include <QSet>
#include <QMap>
#include <QRandomGenerator>
#include <QTimeZone>

#include <charconv>
#include <mutex>

namespace db {

namespace ch = clickhouse;
using dialect::to_clickhouse::quoteName;
using dialect::to_clickhouse::sqlString;

namespace {

const QString kFormat = QStringLiteral(" FORMAT TSVWithNamesAndTypes");

// Each character is escaped on its own, so a backslash is doubled and never mixed up with the
// escapes added for tab, newline, carriage return and NUL.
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

// Reads leading decimal digits; empty, non-numeric or out-of-range text leaves 0.
quint64 idOf(std::string_view text) {
  quint64 v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// The server's text is read as UTC; text that does not match the format gives an invalid
// QDateTime.
QDateTime utcOf(std::string_view text) {
  QDateTime t = QDateTime::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  t.setTimeZone(QTimeZone::utc());
  return t;
}

QString idList(const QVector<quint64>& ids) {
  QStringList out;
  for (quint64 id : ids) out << QString::number(id);
  return out.join(u',');
}

// The ledger of imports as a query sees it, shared by the database and every result set
// it opened: a query's filter of visible rows is read when the query is sent (on the
// thread that sends it), never while it is translated, and at most a second old.
class VisibleRows {
 public:
  // The link names no database of its own, so the ledger's tables are qualified with `database`.
  VisibleRows(std::shared_ptr<ch::HttpLink> link, QString database)
      : link_(std::move(link)), database_(std::move(database)) {
    // A name no query can spell: the translator writes it where the filter goes.
    marker_ = QStringLiteral("visible_rows_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'));
  }
  const QString& marker() const { return marker_; }
  // Whether the database has a ledger (tables of claims and withdrawals); without one,
  // the rows of recorded files show.
  void setLedger(bool has) {
    std::lock_guard lock(mutex_);
    hasLedger_ = has;
    cache_.reset();
  }
  void changed() {
    std::lock_guard lock(mutex_);
    cache_.reset();
  }
  // One query reads the three tables with their columns aligned so that recordOf fits every row.
  // For claims, the size column carries `again`; for withdrawals, it carries `collected` and the
  // name column carries the reason. That is why f.size != 0 stands for those flags here.
  ch::ImportLedger fresh() const {
    ch::ImportLedger ledger;
    const auto q = [&](const QString& t) { return ch::qualified(database_, t); };
    ch::AnswerRows rows(link_->send(
        QStringLiteral("SELECT 'c', name, toUInt64(again), head_sha256, toUInt64(0), claimed_at, host, import_id FROM %1 "
                       "UNION ALL SELECT 'r', name, size, head_sha256, rows, imported_at, host, import_id FROM %2 "
                       "UNION ALL SELECT 'w', why, toUInt64(collected), '', toUInt64(0), withdrawn_at, '', import_id FROM %3") 
                .arg(q(ch::kClaimsTable), q(ch::kFilesTable), q(ch::kWithdrawnTable)) +
            kFormat));
    while (rows.next()) {
      const std::string_view kind = rows.field(0);
      const ch::ImportedFile f = recordOf(rows, 1);
      if (kind == "c") ledger.addClaim(ch::ImportClaim{f.importId, f.name, f.headHash, f.host, f.size != 0, f.importedAt});
      else if (kind == "r") ledger.addRecord(f);
      else ledger.addWithdrawal(f.importId, f.importedAt, f.size != 0);
    }
    return ledger;
  }
  // `sql` with the filter in place of the marker.
  QString resolved(const QString& sql) {
    if (!sql.contains(marker_)) return sql;
    QString out = sql;
    return out.replace(marker_, u'(' + filter() + u')');
  }

  // Seven fields from `from` on: name, size, hash, rows, time, host and id. fresh() starts at 1,
  // after the kind tag; findImported starts at 0.
  static ch::ImportedFile recordOf(const ch::AnswerRows& rows, int from) {
    const auto text = [&](int i) { return QString::fromUtf8(rows.field(from + i).data(), qsizetype(rows.field(from + i).size())); };
    ch::ImportedFile f;
    f.name = text(0);
    f.size = qint64(idOf(rows.field(from + 1)));
    f.headHash = text(2);
    f.rows = qint64(idOf(rows.field(from + 3)));
    f.importedAt = utcOf(rows.field(from + 4));
    f.host = text(5);
    f.importId = idOf(rows.field(from + 6));
    return f;
  }

 private:
  // Without a ledger, rows show when their import id is in the files table; GLOBAL IN has that
  // list built once on the server that takes the query. With a ledger, the cache is used for up to
  // kLifeMs. The lock is held during fresh(), so concurrent senders wait for one read instead of
  // each reading.
  QString filter() {
    std::lock_guard lock(mutex_);
    const QString id = quoteName(ch::kImportIdColumn);
    if (!hasLedger_) return QStringLiteral("%1 GLOBAL IN (SELECT %1 FROM %2)").arg(id, ch::qualified(database_, ch::kFilesTable));
    if (!cache_ || clock_.elapsed() > kLifeMs) {
      cache_ = fresh();
      clock_.start();
    }
    return cache_->visibleFilter(id);
  }

  static constexpr qint64 kLifeMs = 1000;
  std::shared_ptr<ch::HttpLink> link_;
  QString database_;
  QString marker_;
  std::mutex mutex_;
  bool hasLedger_ = false;
  std::optional<ch::ImportLedger> cache_;
  QElapsedTimer clock_;
};

// Renews the claim of a running import now and then, so that no collection takes it for
// abandoned however long it runs.
class ClaimedAppender : public RowAppender {
 public:
  // The clock starts at construction, so the first renewal comes a full kRenewMs after the
  // appender is made.
  ClaimedAppender(std::unique_ptr<RowAppender> inner, std::function<void()> renew)
      : inner_(std::move(inner)), renew_(std::move(renew)) {
    clock_.start();
  }
  void bindText(int column, const char* utf8, int bytes) override { inner_->bindText(column, utf8, bytes); }
  void bindText(int column, const QString& text) override { inner_->bindText(column, text); }
  void bindInt64(int column, std::int64_t value) override { inner_->bindInt64(column, value); }
  void bindNull(int column) override { inner_->bindNull(column); }
  void bindDateTime(int column, const QDateTime& value) override { inner_->bindDateTime(column, value); }
  void append() override {
    inner_->append();
    // The clock is checked only every 4096 rows (mask 0xFFF). Because 2^32 is a multiple of 4096,
    // the check keeps its rhythm when rows_ wraps.
    if ((++rows_ & 0xFFF) == 0 && clock_.elapsed() >= kRenewMs) {
      renew_();
      clock_.restart();
    }
  }
  // Finishing sends no last renewal.
  void finish() override { inner_->finish(); }

 private:
  static constexpr qint64 kRenewMs = 60'000;
  std::unique_ptr<RowAppender> inner_;
  std::function<void()> renew_;
  QElapsedTimer clock_;
  std::uint32_t rows_ = 0;
};

[[noreturn]] void notOnServer() {
  throw DbError(QStringLiteral("ｻｰﾊﾞｰのﾃﾞｰﾀﾍﾞｰｽではできない操作です。"));
}

class ClickHouseDatabase : public ServerDatabase {
 public:
  // One query returns three tab-separated values: the version, whether the database exists, and
  // the readonly setting. Any answer without exactly three parts throws. Any readonly value other
  // than "0" counts as read-only.
  explicit ClickHouseDatabase(const ServerLogin& login)
      : login_(login),
        link_(std::make_shared<ch::HttpLink>(withoutDatabase(login))),
        visible_(std::make_shared<VisibleRows>(link_, login.database)) {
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
  // After this, link() and runner() throw. Runners made earlier hold their own reference to the
  // link, so sets already open keep working.
  void close() override { link_.reset(); }

  // Storage tables stay hidden, except the files table.
  QStringList tableNames() const override {
    QStringList out;
    for (const QString& t : tables().keys())
      if (t == ch::kFilesTable || !ch::isStoreTable(t)) out << t;
    return out;
  }
  // The import id and line columns are hidden. Every field is reported with size 255, and the name
  // is matched case-insensitively through storedName.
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
    // A bare name (no space) becomes SELECT * FROM it. Brackets are stripped first, so "[T]" is
    // not bracketed twice.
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
      // openSeekSet uses this only during the call below, so the raw `this` does not outlive it.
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

  // Returns an empty QVariant when the query has no columns or no rows.
  QVariant singleValue(const QString& query) override {
    auto rs = openRecordSet(query, RecordSetKind::Snapshot);
    if (rs->fieldCount() == 0) return {};
    rs->moveFirst();
    if (rs->eof()) return {};
    return rs->value(0);
  }
  // The translated SQL is wrapped in a count; the runner still resolves the visibility marker
  // inside it.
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
    // Invalid or reversed dates give an empty walk without querying.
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
      // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so %7 maps Sunday to 0 and Saturday to 6.
      if (!weekdays[std::size_t(day.dayOfWeek() % 7)]) continue;
      const QDateTime first = rs->value(1).toDateTime(), last = rs->value(2).toDateTime();
      // first comes from the first kept row's Min and last from the last kept row's Max, in the
      // order the rows arrive.
      if (walk.days == 0) walk.first = first;
      walk.last = last;
      ++walk.days;
    }
    return walk;
  }
  // The weak reference lets the callable outlive the database; after close it does nothing.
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
    // These statements include the ledger's. They run on every server of the cluster (every
    // replica, not one per shard), or only on the login URL when there is no cluster.
    const QStringList statements = layoutStatements(login_.database, table, fields, timeColumn, cluster);
    QStringList urls{login_.url};
    if (!cluster.isEmpty()) urls = ch::serverUrls(login_.url, shardAddresses(cluster, false));
    for (const QString& url : urls) {
      ch::HttpLink shard(loginAt(url));
      for (const QString& s : statements) shard.run(s);
    }
    hasDatabase_ = true;
    tables_.reset();
    // The table cache was dropped just before this, so ensureLedger sees the new tables and
    // returns early when they include the ledger.
    ensureLedger();
  }
  QString serverVersion() override { return version_; }
  bool readOnly() const override { return readOnly_; }
  QString shownName() const override {
    return ch::shownUrl(login_.url) + QStringLiteral(" (") + login_.database + u')';
  }

  // Without a ledger, the recorded import with the smallest id is the one that shows.
  std::optional<ImportedFile> findImported(const QString& name, const QString& headHash) override {
    requireLayout();
    if (hasLedger()) return freshLedger().shownImport(name, headHash);
    // A layout from before claims: every recorded file shows.
    auto rows = runner()(QStringLiteral("SELECT name, size, head_sha256, rows, imported_at, host, import_id FROM %1 "
                                        "WHERE name = %2 AND head_sha256 = %3 ORDER BY import_id LIMIT 1")
                             .arg(qualified(ch::kFilesTable), sqlString(name), sqlString(headHash)));
    if (!rows->next()) return std::nullopt;
    return VisibleRows::recordOf(*rows, 0);
  }
  void claimImport(ImportedFile& file, bool again) override {
    requireLayout();
    ensureLedger();
    // The token marks every claim of this call, so largestId can tell this call's rows from
    // another run's claims of the same id.
    const quint64 token = QRandomGenerator::global()->generate64();
    quint64 seen = largestId(0, 0).first;
    for (int tries = 0;; ++tries) {
      // Later imports get larger ids, so rows of equal times keep the order they were
      // imported in; the random part keeps ids of other machines apart.
      const quint64 byClock = (quint64(QDateTime::currentMSecsSinceEpoch()) << 20) |
                              (QRandomGenerator::global()->generate() & 0xFFFFF);
      // The id is the clock in milliseconds shifted left by 20 bits with 20 random bits below. It
      // is raised to at least one above every id seen, plus up to 65535 random, so that retries of
      // rival runs do not land on the same value.
      const quint64 id = std::max(byClock, seen + 1 + (QRandomGenerator::global()->generate() & 0xFFFF));
      insertClaim(file, id, again, token);
      const auto [largest, sameIdElsewhere] = largestId(id, token);
      if (ch::claimIsLargest(id, largest) && sameIdElsewhere == 0) {
        file.importId = id;
        claims_.insert(id, {file, again, token});
        ledgerChanged();
        return;
      }
      // Another import claimed a larger id meanwhile: this claim gives way before a
      // single row is sent, and a larger one is tried.
      withdraw({id}, true, QStringLiteral("claim superseded"));
      seen = std::max(seen, largest);
      // tries counts from 0, so at most 21 claims are tried before this throws.
      if (tries >= 20) throw DbError(QStringLiteral("取り込みの番号を確保できません（同時の取り込みが多すぎます）。"));
    }
  }
  std::unique_ptr<RowAppender> importAppender(const QString& table, quint64 importId) override {
    requireLayout();
    const auto& all = tables();
    const auto it = all.constFind(storedName(table));
    if (it == all.cend()) throw DbError(QStringLiteral("ﾃｰﾌﾞﾙ %1 がありません。").arg(table));
    QStringList names, types;
    // The data columns keep their stored order; line and import id go last, as the fixed bytes
    // require.
    for (const auto& [name, type] : it->columns) {
      if (name == ch::kImportIdColumn || name == ch::kLineColumn) continue;
      names << quoteName(name);
      types << type;
    }
    names << quoteName(ch::kLineColumn) << quoteName(ch::kImportIdColumn);
    // The line column is bound like the data columns; the import id is not bound, because
    // fixedBytes supplies it.
    types << QStringLiteral("UInt64");
    QByteArray fixed(8, '\0');
    // Little-endian, as RowBinary stores UInt64: id 0x0102 gives the bytes 02 01 00 00 00 00 00
    // 00.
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
      for (const QString& url : ch::serverUrls(login_.url, shardAddresses(cluster, true)))
        targets << ch::InsertTarget{std::make_shared<ch::HttpLink>(loginAt(url)), insertInto(it.key() + ch::kShardSuffix)};
    }
    auto rows = ch::makeRowBinaryAppender(targets, types, fixed, insertSettings());
    // Only a claim made by this object is renewed; an appender for any other id runs without
    // renewal.
    const auto claim = claims_.constFind(importId);
    if (claim == claims_.cend()) return rows;
    const OwnClaim own = *claim;
    // The renewal inserts the same claim again, with the same token, so the ledger sees a newer
    // claim time. It captures this raw, so the database must outlive the appender.
    return std::make_unique<ClaimedAppender>(std::move(rows), [this, importId, own] {
      insertClaim(own.file, importId, own.again, own.token);
    });
  }
  std::optional<ImportedFile> completeImport(const ImportedFile& f) override {
    requireLayout();
    // One TabSeparated line, in the order that filesColumns names, with the time in UTC.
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
    ledgerChanged();
    // Without a ledger, every recorded file shows, so there is nothing to give way to.
    if (!hasLedger()) return std::nullopt;
    const ch::ImportLedger ledger = freshLedger();
    if (ledger.visible(f.importId)) return std::nullopt;
    // Another import of the same file with a smaller id shows instead: this one gives
    // way. Its rows may have shown for a moment, so a later collection deletes them.
    const auto shown = ledger.shownImport(f.name, f.headHash);
    if (!shown)
      throw DbError(QStringLiteral("この取り込みは中断されたものとして取り下げられていました（%1 分以上応答がなかったため）。")
                        .arg(kAbandonedAfterSeconds / 60));
    withdraw({f.importId}, false, QStringLiteral("another import of the file shows"));
    return shown;
  }
  // Returns the servers that could not be reached; an empty list means the rows are gone or
  // withdrawn.
  QStringList dropImport(const QString& table, quint64 importId) override {
    const QString target = storedName(table);
    if (!hasLedger()) return deleteRows(target, {importId}).unreached;
    try {
      withdraw({importId}, false, QStringLiteral("taken back"));
      // Rows of a recorded import may be in the middle of a reader's query: a later
      // collection deletes them. Others never showed and go at once.
      if (freshLedger().recorded(importId)) return {};
    } catch (const DbError&) {
      // If the withdrawal itself failed, the login server is reported and nothing is deleted.
      return {ch::shownUrl(login_.url)};
    }
    const RowsDeleted gone = deleteRows(target, {importId});
    // Marked collected only when every server was reached, so a later collection retries the
    // others.
    if (gone.unreached.isEmpty()) withdraw({importId}, true, QStringLiteral("taken back"));
    return gone.unreached;
  }
  Collected collectAbandoned(const QString& table, qint64 minAgeSeconds) override {
    requireLayout();
    ensureLedger();
    const ch::ImportLedger ledger = freshLedger();
    // The ledger's times are compared with the server's clock, not this machine's.
    const QDateTime now = utcOf(link().run(QStringLiteral("SELECT now()")).trimmed().toStdString());
    const auto found = ledger.collectable(now, minAgeSeconds);
    Collected out;
    if (found.isEmpty()) return out;
    QVector<quint64> ids, toWithdraw;
    for (const auto& c : found) {
      ids << c.importId;
      // Imports already withdrawn only need their rows deleted, so they are not withdrawn a second
      // time.
      if (!c.withdrawn) toWithdraw << c.importId;
    }
    if (!toWithdraw.isEmpty()) withdraw(toWithdraw, false, QStringLiteral("abandoned"));
    const RowsDeleted gone = deleteRows(storedName(table), ids);
    out.imports = int(ids.size());
    out.rows = gone.rows;
    out.unreached = gone.unreached;
    // When a server is unreached, the imports stay uncollected and a later call deletes them
    // again.
    if (gone.unreached.isEmpty()) withdraw(ids, true, QStringLiteral("collected"));
    return out;
  }

 private:
  struct Table {
    QVector<std::pair<QString, QString>> columns;  // name, server type
    QString engineFull;
  };
  using Tables = QMap<QString, Table>;

  ch::HttpLink& link() const {
    if (!link_) throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
    return *link_;
  }
  ServerLogin loginAt(const QString& url) const {
    ServerLogin each = withoutDatabase(login_);
    each.url = url;
    return each;
  }
  // Answers go straight to the ledger tables and are not resolved for the visibility marker.
  std::unique_ptr<ch::AnswerRows> ask(const QString& sql) const {
    return std::make_unique<ch::AnswerRows>(link().send(sql + kFormat, {}, querySettings()));
  }
  // --- the ledger of imports ------------------------------------------------------
  struct OwnClaim {
    ImportedFile file;
    bool again = false;
    quint64 token = 0;
  };
  // Read from the cached table list, so it follows the last refresh of tables().
  bool hasLedger() const { return tables().contains(ch::kClaimsTable) && tables().contains(ch::kWithdrawnTable); }
  ch::ImportLedger freshLedger() const { return visible_->fresh(); }
  void ledgerChanged() { visible_->changed(); }
  QSet<quint64> recordedIds() const {
    QSet<quint64> out;
    auto rows = ask(QStringLiteral("SELECT import_id FROM %1").arg(qualified(ch::kFilesTable)));
    while (rows->next()) out.insert(idOf(rows->field(0)));
    return out;
  }
  // The largest id the ledger knows, and how many claims of `id` another run made.
  std::pair<quint64, qint64> largestId(quint64 id, quint64 token) const {
    auto rows = ask(QStringLiteral("SELECT max(i), sum(o) FROM (SELECT import_id AS i, toUInt64(import_id = %4 AND token != %5) AS o FROM %1 "
                                   "UNION ALL SELECT import_id AS i, toUInt64(0) AS o FROM %2 "
                                   "UNION ALL SELECT import_id AS i, toUInt64(0) AS o FROM %3)")
                        .arg(qualified(ch::kClaimsTable), qualified(ch::kFilesTable), qualified(ch::kWithdrawnTable))
                        .arg(id)
                        .arg(token));
    if (!rows->next()) return {0, 0};
    return {idOf(rows->field(0)), qint64(idOf(rows->field(1)))};
  }
  void insertClaim(const ImportedFile& f, quint64 id, bool again, quint64 token) {
    // claimed_at is the server's now(), so claim ages are measured on the server's clock.
    link().run(QStringLiteral("INSERT INTO %1 (name, head_sha256, import_id, again, host, claimed_at, token) "
                              "SELECT %2, %3, toUInt64(%4), toUInt8(%5), %6, now(), toUInt64(%7)")
                   .arg(qualified(ch::kClaimsTable), sqlString(f.name), sqlString(f.headHash))
                   .arg(id)
                   .arg(again ? 1 : 0)
                   .arg(sqlString(f.host))
                   .arg(token),
               {}, insertSettings());
  }
  // All ids are sent in one insert, one SELECT per id joined by UNION ALL; the visible-row cache
  // is then dropped.
  void withdraw(const QVector<quint64>& ids, bool collected, const QString& why) {
    QStringList selects;
    for (quint64 id : ids)
      selects << QStringLiteral("SELECT toUInt64(%1), now(), toUInt8(%2), %3").arg(id).arg(collected ? 1 : 0).arg(sqlString(why));
    link().run(QStringLiteral("INSERT INTO %1 (import_id, withdrawn_at, collected, why) %2")
                   .arg(qualified(ch::kWithdrawnTable), selects.join(QStringLiteral(" UNION ALL "))),
               {}, insertSettings());
    ledgerChanged();
  }
  // Makes the tables of claims and withdrawals where a layout of an earlier version has
  // none; rows that no record names then (imports that never completed) are withdrawn
  // before the claims table appears, so that they never show.
  void ensureLedger() {
    if (hasLedger()) return;
    const QString cluster = clusterOf(ch::kFilesTable);
    const QStringList statements = ch::ledgerStatements(login_.database, cluster);
    const int half = int(statements.size() / 2);
    runEverywhere(cluster, statements.mid(0, half));
    tables_.reset();
    const QSet<quint64> recorded = recordedIds();
    QVector<quint64> unrecorded;
    for (const QString& t : tables().keys()) {
      if (!hasPlace(t)) continue;
      auto rows = ask(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(quoteName(ch::kImportIdColumn), qualified(t)));
      while (rows->next())
        if (!recorded.contains(idOf(rows->field(0)))) unrecorded << idOf(rows->field(0));
    }
    if (!unrecorded.isEmpty()) withdraw(unrecorded, false, QStringLiteral("never recorded"));
    runEverywhere(cluster, statements.mid(half));
    tables_.reset();
  }
  // Each server gets a fresh link without a database name, so statements that create the database
  // can run.
  void runEverywhere(const QString& cluster, const QStringList& statements) {
    QStringList urls{login_.url};
    if (!cluster.isEmpty()) urls = ch::serverUrls(login_.url, shardAddresses(cluster, false));
    for (const QString& url : urls) {
      ch::HttpLink server(loginAt(url));
      for (const QString& s : statements) server.run(s);
    }
  }
  struct RowsDeleted {
    qint64 rows = 0;
    QStringList unreached;
  };
  // Deletes the rows of `ids` from `table` (its shards' own tables on a cluster) and
  // waits until the servers have done it.
  RowsDeleted deleteRows(const QString& table, const QVector<quint64>& ids) {
    RowsDeleted out;
    if (table.isEmpty() || ids.isEmpty()) return out;
    const QString cluster = clusterOf(table);
    QStringList urls{login_.url};
    QString target = table;
    if (!cluster.isEmpty()) {
      target += ch::kShardSuffix;
      try {
        urls = ch::serverUrls(login_.url, shardAddresses(cluster, false));
      } catch (const DbError&) {
        // Without the cluster's addresses no shard can be reached, so the login server is reported
        // as unreached.
        return {0, {ch::shownUrl(login_.url)}};
      }
    }
    const QString where = QStringLiteral("%1 IN (%2)").arg(quoteName(ch::kImportIdColumn), idList(ids));
    for (const QString& url : urls) {
      try {
        ServerLogin each = loginAt(url);
        each.timeoutMs = std::min(login_.timeoutMs, 10000);
        ch::HttpLink server(each);
        const qint64 found =
            server.run(QStringLiteral("SELECT count() FROM %1 WHERE %2").arg(qualified(target), where)).trimmed().toLongLong();
        if (found == 0) continue;
        server.run(QStringLiteral("ALTER TABLE %1 DELETE WHERE %2").arg(qualified(target), where));
        // The server deletes in the background; the rows are gone when its mutations are done.
        QElapsedTimer waited;
        waited.start();
        const QString pending = QStringLiteral("SELECT count() FROM system.mutations WHERE database = %1 AND table = %2 AND is_done = 0")
                                    .arg(sqlString(login_.database), sqlString(target));
        // Waits until no mutation of the table is pending on that server, including any this call
        // did not start, polling every 50 ms.
        while (server.run(pending).trimmed().toLongLong() > 0) {
          if (waited.elapsed() > 120'000) throw DbError(QStringLiteral("削除が終わりません。"));
          QThread::msleep(50);
        }
        out.rows += found;
      } catch (const DbError&) {
        out.unreached << ch::shownUrl(url);
      }
    }
    return out;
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
  QStringList shardAddresses(const QString& cluster, bool onePerShard) const {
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
  // The runner holds the link and the ledger view itself, so a set keeps running queries after the
  // database is closed, and the marker is resolved as each query is sent.
  ch::Runner runner() {
    std::shared_ptr<ch::HttpLink> l = link_;
    if (!l) throw DbError(QStringLiteral("ｻｰﾊﾞｰとの接続は閉じられています。"));
    const ch::Settings settings = querySettings();
    std::shared_ptr<VisibleRows> visible = visible_;
    return [l, settings, visible](const QString& sql) {
      return std::make_unique<ch::AnswerRows>(l->send(visible->resolved(sql) + kFormat, {}, settings));
    };
  }

  // Tables the user sees: not the shards' own, not the files record.
  const Tables& tables() const {
    // The first call after a reset reads the server; the lock keeps threads from building the list
    // twice.
    std::lock_guard lock(tablesMutex_);
    if (tables_) return *tables_;
    requireDatabase();
    Tables all;
    const QString where = QStringLiteral(" WHERE database = %1 FORMAT TabSeparated").arg(sqlString(login_.database));
    const auto lines = [&](const QString& sql) {
      // Each field as the server's tab-separated form escapes it (quotes in engine texts).
      QList<QStringList> out;
      for (const QByteArray& line : link_->run(sql + where).split('\n')) {
        if (line.isEmpty()) continue;
        QStringList fields;
        for (const QByteArray& f : line.split('\t')) fields << ch::tsvField(std::string_view(f.constData(), std::size_t(f.size())));
        out << fields;
      }
      return out;
    };
    // engine_full is kept for clusterOf, which reads the cluster from it.
    for (const auto& f : lines(QStringLiteral("SELECT name, engine_full FROM system.tables")))
      if (f.size() == 2) all[f[0]].engineFull = f[1];
    // The server lists each table's columns in their stored order.
    for (const auto& f : lines(QStringLiteral("SELECT table, name, type FROM system.columns")))
      if (f.size() == 3 && all.contains(f[0])) all[f[0]].columns.push_back({f[1], f[2]});
    Tables shown;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
      if (!it.key().endsWith(ch::kShardSuffix)) shown.insert(it.key(), it.value());
    tables_ = shown;
    // Queries sent from now on keep to the ledger's rule once the database has one.
    visible_->setLedger(shown.contains(ch::kClaimsTable) && shown.contains(ch::kWithdrawnTable));
    return *tables_;
  }
  // An exact name wins; otherwise the first case-insensitive match in map order; otherwise an
  // empty name.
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
  // Matches the name exactly, without storedName's case-insensitive search.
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
    // Storage tables resolve to an empty name, so queries cannot name them.
    s.table = [this](const QString& n) {
      const QString stored = storedName(n);
      return ch::isStoreTable(stored) ? QString() : stored;
    };
    s.columns = [this](const QString& t) {
      QStringList out;
      for (const FieldDef& f : fields(t)) out << f.name;
      return out;
    };
    s.visible = [this](const QString& t) {
      if (!hasPlace(t)) return QString();
      // Rows of an import show once its file is recorded: an import that failed, or one
      // still running, shows nothing. The filter itself is read as the query is sent.
      return visible_->marker();
    };
    s.place = [this](const QString& t) {
      return hasPlace(t) ? QStringList{ch::kImportIdColumn, ch::kLineColumn} : QStringList{};
    };
    return s;
  }

  ServerLogin login_;
  std::shared_ptr<ch::HttpLink> link_;
  // Owned only here, so the weak references held by the sets expire when the database is
  // destroyed.
  std::shared_ptr<ClickHouseDatabase*> self_ = std::make_shared<ClickHouseDatabase*>(this);
  bool readOnly_ = false;
  QString version_;
  bool hasDatabase_ = false;
  mutable std::mutex tablesMutex_;
  mutable std::optional<Tables> tables_;
  // Claims this object won, keyed by import id; importAppender renews them.
  QHash<quint64, OwnClaim> claims_;
  std::shared_ptr<VisibleRows> visible_;
};

}  // namespace

bool ServerDatabase::urlCarriesSecrets(const QString& text) {
  // Checking the raw text catches '@', '?' and '#' even in text that QUrl cannot parse.
  const QUrl url(text.trimmed());
  return text.contains(u'@') || text.contains(u'?') || text.contains(u'#') || !url.userInfo().isEmpty() ||
         url.hasQuery() || url.hasFragment();
}

QString ServerDatabase::shownUrl(const QString& url) { return ch::shownUrl(url); }

std::unique_ptr<ServerDatabase> ServerDatabase::connect(const ServerLogin& login) {
  // Checked before the URL is repeated in any message.
  if (urlCarriesSecrets(login.url))
    throw DbError(QStringLiteral("ｻｰﾊﾞｰの URL にﾕｰｻﾞ名やﾊﾟｽﾜｰﾄﾞ、? や # からの指定を書かないでください。"));
  const QUrl url(login.url);
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
    throw DbError(QStringLiteral("ｻｰﾊﾞｰの URL %1 が読めません（http:// か https:// で始めてください）。")
                      .arg(ch::shownUrl(login.url)));

  // A database name is required, because the constructor asks the server whether that database
  // exists.
  if (login.database.isEmpty()) throw DbError(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽ名がありません。"));
  return std::make_unique<ClickHouseDatabase>(login);
}

QStringList ServerDatabase::layoutStatements(const QString& database, const QString& table,
                                             const QVector<FieldDef>& fields, const QString& timeColumn,
                                             const QString& cluster) {
  // The table's statements come first, then the ledger's, so a new layout has a ledger from the
  // start.
  return ch::layoutStatements(database, table, fields, timeColumn, cluster) + ch::ledgerStatements(database, cluster);
}

}  // namespace db
