#include "analyzer/store/server_transfer.h"

#include "analyzer/store/guarded_step.h"
#include "analyzer/store/log_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimeZone>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace {

constexpr qint64 kEventInterval = 50;  // ms of work between letting events run

// A date-time as result rows give it as text ("2026/12/01 9:05:03", or a bare day) in the
// form both stores keep ("2026-12-01 09:05:03"); false when it is not one.
bool storedDateTime(std::string_view shown, char (&out)[19]) {
  const auto digitsAt = [&](std::size_t at, std::size_t n) {
    for (std::size_t i = at; i < at + n; ++i)
      if (shown[i] < '0' || shown[i] > '9') return false;
    return true;
  };
  if (shown.size() < 10 || shown[4] != '/' || shown[7] != '/' || !digitsAt(0, 4) || !digitsAt(5, 2) || !digitsAt(8, 2))
    return false;
  std::memcpy(out, "0000-00-00 00:00:00", 19);
  std::memcpy(out, shown.data(), 4);
  std::memcpy(out + 5, shown.data() + 5, 2);
  std::memcpy(out + 8, shown.data() + 8, 2);
  if (shown.size() == 10) return true;
  // Then " H:mm:ss" or " HH:mm:ss".
  const std::size_t hour = shown.size() == 18 ? 1 : 2;
  if (shown.size() != 17 + hour || shown[10] != ' ' || !digitsAt(11, hour)) return false;
  const std::size_t rest = 11 + hour;
  if (shown[rest] != ':' || shown[rest + 3] != ':' || !digitsAt(rest + 1, 2) || !digitsAt(rest + 4, 2)) return false;
  std::memcpy(out + 13 - hour, shown.data() + 11, hour);
  std::memcpy(out + 13, shown.data() + rest, 6);
  return true;
}

QString quoted(std::string_view v) {
  QString text = QString::fromUtf8(v.data(), qsizetype(v.size()));
  if (text.size() > 80) text = text.left(80) + QStringLiteral("…");
  return text;
}

// Binds the current row of `rows`, whose fields are the columns of WWW in table order, to
// `app` as the import binds a log line: date-times as text, numbers as numbers. `when` is
// kept until the row is appended.
void bindTexts(db::TextRows& rows, db::RowAppender& app, char (&when)[19]) {
  const QVector<db::FieldDef>& fields = store::wwwFields();
  for (int c = 0; c < store::ColumnCount; ++c) {
    const std::string_view v = rows.text(c);
    switch (fields[c].type) {
      case db::FieldType::DateTime:
        if (v.empty()) {
          app.bindNull(c);
        } else if (storedDateTime(v, when)) {
          app.bindText(c, when, 19);
        } else {
          throw db::DbError(fields[c].name + QStringLiteral("を変換できません（") + quoted(v) + QStringLiteral("）"));
        }
        break;
      case db::FieldType::Long: {
        std::int64_t n = 0;
        if (v.empty()) {
          app.bindNull(c);
        } else if (const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                   r.ec == std::errc() && r.ptr == v.data() + v.size()) {
          app.bindInt64(c, n);
        } else {
          throw db::DbError(fields[c].name + QStringLiteral("を数値に変換できません（") + quoted(v) + QStringLiteral("）"));
        }
        break;
      }
      case db::FieldType::Double:
      case db::FieldType::Text:
        app.bindText(c, v.data(), int(v.size()));
        break;
    }
  }
}

// The positions of WWW's columns, in table order, among the fields of `set`.
QList<int> wwwColumns(const db::RecordSet& set) {
  QList<int> out;
  for (const db::FieldDef& f : store::wwwFields()) {
    const int i = set.fieldIndex(f.name);
    if (i < 0) throw db::DbError(QStringLiteral("列「%1」がありません。").arg(f.name));
    out << i;
  }
  return out;
}

QDateTime dateTimeOf(const char (&when)[19]) {
  return QDateTime::fromString(QString::fromLatin1(when, 19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The export asks for its rows a span of whole hours at a time, each span holding about
// kSpanRows rows (an hour with more is a span of its own): the server sorts and sends one
// span at a time, so neither side holds more than that, and rows of one time never part.
constexpr qint64 kSpanRows = 100000;

struct Span {
  QDateTime from, to;  // from <= 接続日時 < to
  qint64 rows = 0;
};

QString timeLiteral(const QDateTime& t) {
  return u'#' + t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'#';
}

// The spans of the rows that match `condition`, in time order.
QList<Span> hourSpans(db::ServerDatabase& server, const QString& condition) {
  const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE (") + condition + u')';
  auto rs = server.openRecordSet(QStringLiteral("SELECT DateValue(接続日時), Hour(接続日時), COUNT(*) FROM WWW") + where +
                                     QStringLiteral(" GROUP BY DateValue(接続日時), Hour(接続日時)"),
                                 db::RecordSetKind::Snapshot);
  // Times are the wall clock as logged: hours are counted in UTC, where none is skipped.
  std::map<QDateTime, qint64> hours;
  for (rs->moveFirst(); !rs->eof(); rs->moveNext())
    hours[QDateTime(rs->value(0).toDate(), QTime(rs->value(1).toInt(), 0), QTimeZone::utc())] += rs->value(2).toLongLong();
  QList<Span> spans;
  for (const auto& [hour, rows] : hours) {
    if (spans.isEmpty() || spans.last().rows + rows > kSpanRows) {
      if (!spans.isEmpty()) spans.last().to = hour;
      spans << Span{hour, {}, 0};
    }
    spans.last().rows += rows;
  }
  if (!spans.isEmpty()) spans.last().to = hours.rbegin()->first.addSecs(3600);
  return spans;
}

// A file written beside its final name: removed again unless it was moved there.
class PartFile {
 public:
  explicit PartFile(QString path) : path_(std::move(path)) {}
  ~PartFile() {
    if (path_.isEmpty()) return;
    QFile::remove(path_);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  const QString& path() const { return path_; }
  // Moves it to `target`; over a file there only with `replace`. Returns why not.
  std::optional<QString> moveTo(const QString& target, bool replace) {
    if (replace) {
      // rename(2) replaces the old file in one step: it is never missing meanwhile.
      if (std::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    } else {
      QFile part(path_);
      if (!part.rename(target)) return QFileInfo::exists(target) ? QStringLiteral("the file exists already") : part.errorString();
    }
    path_.clear();
    return std::nullopt;
  }

 private:
  QString path_;
};

// Whether `path` is this program's database, opened read-only in `file`; else the text the
// file merge shows for it.
std::optional<QString> openOurs(const QString& path, std::unique_ptr<db::Database>& file) {
  try {
    const int type = chkMdbType(path);
    if (type == 2)
      return QStringLiteral("上記ﾌｧｲﾙはNCSA型式のmdbﾌｧｲﾙです。NCSA型式用のTavrin-N.exeをご使用下さい。");
    if (type != 1) return QStringLiteral("上記ﾌｧｲﾙはTavrin用のmdbﾌｧｲﾙではありません。");
    file = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    if (const QString missing = MissingLogColumn(*file); !missing.isEmpty())
      return QStringLiteral("ﾃｰﾌﾞﾙ WWW に列「") + missing + QStringLiteral("」がありません。Tavrin用のmdbﾌｧｲﾙではありません。");
  } catch (const db::DbError& e) {
    return e.text();
  }
  return std::nullopt;
}

}  // namespace

ServerExportReport ExportFromServer(db::ServerDatabase& server, const QString& condition, const QString& outPath,
                                    bool replace, ImportObserver& observer) {
  ServerExportReport report;
  const QFileInfo target(outPath);
  const auto fail = [&](const QString& why) {
    report.rows = 0;
    report.failure = outPath + QStringLiteral(": ") + why;
    return report;
  };
  if (target.isDir()) return fail(QStringLiteral("is a folder"));
  if (target.exists() && !replace) {
    report.existed = true;
    return fail(QStringLiteral("the file exists already"));
  }
  if (!QFileInfo(target.absolutePath()).isDir()) return fail(QStringLiteral("the folder does not exist"));

  const QString matching = condition.trimmed().isEmpty() ? QString() : u'(' + condition + QStringLiteral(") AND ");
  char when[19], first[19], last[19];
  try {
    // The spans go first: a condition the server cannot take fails before any file is made.
    const QList<Span> spans = hourSpans(server, condition.trimmed());
    qint64 total = 0;
    for (const Span& s : spans) total += s.rows;

    QTemporaryFile reserve(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".XXXXXX.part"));
    reserve.setAutoRemove(false);
    if (!reserve.open()) return fail(QStringLiteral("cannot write in its folder (") + reserve.errorString() + u')');
    PartFile part(reserve.fileName());
    reserve.close();

    MakeLogDb(part.path());
    auto file = db::Database::open(part.path(), db::OpenMode::ReadWrite);
    TuneForBulkWrites(*file);
    auto appender = file->appender(store::kTable);
    file->beginTransaction();
    observer.setLabel1(server.shownName());
    QElapsedTimer clock;
    clock.start();
    for (const Span& span : spans) {
      auto set = server.openRecordSet(QStringLiteral("SELECT * FROM WWW WHERE %1接続日時 >= %2 AND 接続日時 < %3 ORDER BY 接続日時")
                                          .arg(matching, timeLiteral(span.from), timeLiteral(span.to)),
                                      db::RecordSetKind::Snapshot);
      auto rows = set->textRows(wwwColumns(*set));
      while (rows->next()) {
        bindTexts(*rows, *appender, when);
        appender->append();
        std::memcpy(report.rows == 0 ? first : last, when, 19);
        ++report.rows;
        if (clock.elapsed() >= kEventInterval) {
          clock.restart();
          observer.setProgress(total > 0 ? int(std::min<qint64>(report.rows * 100 / total, 100)) : 100);
          observer.letEventsRun();
          if (observer.stopRequested()) {
            report.rows = 0;
            report.stopped = true;
            return report;
          }
        }
      }
    }
    appender.reset();
    file->commit();
    AddLogIndexes(*file);
    file->close();
    file.reset();
    if (const auto why = part.moveTo(outPath, replace)) {
      report.existed = !replace && QFileInfo::exists(outPath);
      return fail(*why);
    }
  } catch (const db::DbError& e) {
    return fail(e.text());
  } catch (const store::StepError& e) {
    return fail(e.text());
  }
  if (report.rows > 0) {
    report.first = dateTimeOf(first);
    report.last = report.rows > 1 ? dateTimeOf(last) : report.first;
  }
  return report;
}

ServerImportReport UploadDatabases(db::ServerDatabase& server, const QStringList& dbFiles, bool again,
                                   ImportObserver& observer, const ServerImportEvents& events) {
  ServerImportReport report;
  const int lineColumn = int(store::ColumnCount);
  char when[19];
  QElapsedTimer clock;
  clock.start();
  report.collected = CollectBeforeImport(server);

  for (const QString& path : dbFiles) {
    std::unique_ptr<db::Database> file;
    if (const auto why = openOurs(path, file)) {
      ++report.filesUnread;
      if (events.unread) events.unread(path, *why);
      continue;
    }
    db::ServerDatabase::ImportedFile record = ServerFileRecord(path);
    if (!again)
      if (const auto before = server.findImported(record.name, record.headHash)) {
        ++report.filesBefore;
        if (events.importedBefore) events.importedBefore(path, *before);
        continue;
      }

    qint64 rows = 0;
    bool stopped = false;
    std::optional<db::ServerDatabase::ImportedFile> before;
    try {
      server.claimImport(record, again);
      const qint64 total = CountLogRows(*file);
      // Without an order of its own the table gives its rows as stored.
      auto set = file->openRecordSet(store::kTable, db::RecordSetKind::Dynaset);
      auto texts = set->textRows(wwwColumns(*set));
      auto appender = server.importAppender(store::kTable, record.importId);
      observer.setLabel1(path);
      while (texts->next()) {
        if (clock.elapsed() >= kEventInterval) {
          clock.restart();
          observer.setProgress(total > 0 ? int(std::min<qint64>(rows * 100 / total, 100)) : 100);
          observer.letEventsRun();
          if (observer.stopRequested()) {
            stopped = true;
            break;
          }
        }
        try {
          bindTexts(*texts, *appender, when);
        } catch (const db::DbError& e) {
          throw db::DbError(QStringLiteral("%1行目: ").arg(rows + 1) + e.text(), e.code());
        }
        appender->bindInt64(lineColumn, rows + 1);
        appender->append();
        ++rows;
      }
      if (!stopped) before = CompleteServerImport(server, *appender, record, rows);
    } catch (const db::DbError& e) {
      report.failure = QStringLiteral("%1: %2 (broken off after row %3; the %3 rows of this file sent so far are taken back)")
                           .arg(path, e.text())
                           .arg(rows);
    }
    if (before) {
      ++report.filesBefore;
      if (events.importedBefore) events.importedBefore(path, *before);
      continue;
    }
    if (!report.failure.isEmpty() || stopped) {
      report.unreachedServers = TakeBackServerImport(server, record.importId);
      report.stopped = stopped;
      break;
    }
    ++report.filesStored;
    report.rows += rows;
    if (events.stored) events.stored(path, rows);
  }
  return report;
}
