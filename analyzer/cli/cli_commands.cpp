#include "analyzer/cli/batch_prompter.h"
#include "analyzer/cli/commands.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/log_parser.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/stored_db.h"
#include "platform/db/engine.h"
#include "common/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTimeZone>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace cli {
namespace {

// Options of the form "-o VALUE" / "--name VALUE" / "--name=VALUE", then positional arguments.
struct Parsed {
  QMap<QString, QString> options;
  QStringList flags;
  QStringList positional;
  QString error;
};

Parsed parse(const QStringList& args, const QStringList& withValue, const QStringList& flags) {
  Parsed p;
  bool onlyPositional = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (onlyPositional || !a.startsWith(u'-') || a == QStringLiteral("-")) {
      p.positional << a;
      continue;
    }
    if (a == QStringLiteral("--")) {
      onlyPositional = true;
      continue;
    }
    QString name = a, value;
    bool hasValue = false;
    if (const qsizetype eq = a.indexOf(u'='); a.startsWith(QStringLiteral("--")) && eq > 0) {
      name = a.left(eq);
      value = a.mid(eq + 1);
      hasValue = true;
    }
    if (flags.contains(name) && !hasValue) {
      p.flags << name;
    } else if (withValue.contains(name)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          p.error = name + QStringLiteral(" needs a value");
          return p;
        }
        value = args[++i];
      }
      p.options[name] = value;
    } else {
      p.error = QStringLiteral("unknown option ") + a;
      return p;
    }
  }
  return p;
}

int usage(const QString& error, const char* line) {
  complain(error);
  complain(QStringLiteral("usage: tavrin-cli ") + QString::fromUtf8(line));
  return ExitUsage;
}

QString shown(const QDateTime& t) { return t.isValid() ? db::displayText(t, db::FieldType::DateTime) : QStringLiteral("-"); }

// The output is written beside its final name and moved there only when complete, so a
// failed run leaves an older file of that name as it was.
QString partPath(const QString& out) { return out + QStringLiteral(".part"); }

bool moveIntoPlace(const QString& part, const QString& out) {
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(out).constData()) == 0) return true;
  complain(out + QStringLiteral(": cannot write the output file (") + QString::fromLocal8Bit(std::strerror(errno)) +
           QStringLiteral(")"));
  QFile::remove(part);
  return false;
}

bool checkOutput(const QString& out) {
  const QFileInfo info(out);
  if (info.isDir()) {
    complain(out + QStringLiteral(": is a folder"));
    return false;
  }
  if (!QFileInfo(info.absolutePath()).isDir()) {
    complain(out + QStringLiteral(": the folder does not exist"));
    return false;
  }
  return true;
}

void summary(const char* what, int files, qint64 rows, const Session& s, const QString& out) {
  const QString line = QString::fromUtf8(what) + QStringLiteral(" %1 files, %2 rows, %3 to %4 -> %5\n")
                                                      .arg(files)
                                                      .arg(rows)
                                                      .arg(shown(s.periodFirst), shown(s.periodLast), out);
  const QByteArray bytes = line.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  std::fflush(stdout);
}

Session batchSession() {
  Session s;
  s.tempDir = QDir::tempPath() + QStringLiteral("/");
  s.appDir = QDir::currentPath() + QStringLiteral("/");
  return s;
}

const char* const kImportUsage =
    "import -o OUT.mdb [--filter-mode N] [--exclude EXTS] [--homepage EXTS] [--time-zone ZONE] LOG...";
const char* const kMergeUsage = "merge -o OUT.mdb DB...";
const char* const kQueryUsage = "query [--cp932] DB QUERY";

}  // namespace

QString writeCsv(std::FILE* out, db::RecordSet& rs, const CsvOptions& options) {
  std::fflush(out);
  // The writer gathers its own large blocks: they go straight to the descriptor.
  QFile stream;
  if (!stream.open(fileno(out), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
    return stream.errorString();
  CsvWriter writer(options);
  if (writer.write(rs, stream) == CsvEnd::Failed) return writer.errorString();
  return {};
}

int runImport(const QStringList& args) {
  const Parsed p = parse(args, {"-o", "--output", "--filter-mode", "--exclude", "--homepage", "--time-zone"}, {});
  if (!p.error.isEmpty()) return usage(p.error, kImportUsage);
  const QString out = p.options.value("-o", p.options.value("--output"));
  if (out.isEmpty()) return usage(QStringLiteral("the output file (-o) is missing"), kImportUsage);
  if (p.positional.isEmpty()) return usage(QStringLiteral("no log file given"), kImportUsage);
  bool ok = true;
  const int mode = p.options.value("--filter-mode", "0").toInt(&ok);
  if (!ok || mode < 0 || mode > 3) return usage(QStringLiteral("--filter-mode takes 0, 1, 2 or 3"), kImportUsage);
  if (!checkOutput(out)) return ExitFailed;

  Session s = batchSession();
  s.prefs.notExtFlg = mode;
  s.prefs.notExtTyp = p.options.value("--exclude");
  s.prefs.homePageExts = p.options.value("--homepage", "htm,html,asp,pl,cgi");
  GetNotExtList(s);
  // W3C times go into the zone named here, else the analyzer's own setting.
  s.prefs.timeZone = p.options.contains("--time-zone") ? p.options.value("--time-zone")
                                                       : ReadPreferences(SettingsStore::analyzer()).timeZone;
  if (!s.prefs.timeZone.isEmpty() && !QTimeZone(s.prefs.timeZone.toUtf8()).isValid())
    return usage(QStringLiteral("unknown time zone ") + s.prefs.timeZone, kImportUsage);

  BatchPrompterScope batch;
  ImportObserver quiet;
  const QString part = partPath(out);
  const RunResult r = ImportLogs(s, part, p.positional, quiet);
  if (r.end == RunEnd::Failed || r.end == RunEnd::Aborted) {
    complain(QStringLiteral("import failed: ") + r.description);
    QFile::remove(part);
    return ExitFailed;
  }
  if (r.filesTaken == 0) {
    complain(QStringLiteral("no log file could be read; ") + out + QStringLiteral(" was not written"));
    QFile::remove(part);
    return ExitFailed;
  }
  // What was stored is read back: a failed commit answered Ignore must not pass for success.
  qint64 stored = -1;
  try {
    auto database = db::Database::open(part, db::OpenMode::ReadOnlyShared);
    stored = CountLogRows(*database);
    database->close();
  } catch (const db::DbError& e) {
    complain(out + QStringLiteral(": ") + e.text());
  }
  if (stored != r.rows) {
    if (stored >= 0)
      complain(out + QStringLiteral(": only %1 of %2 rows were stored").arg(stored).arg(r.rows));
    QFile::remove(part);
    return ExitFailed;
  }
  if (!moveIntoPlace(part, out)) return ExitFailed;
  summary("imported", r.filesTaken, r.rows, s, out);
  return ExitOk;
}

int runMerge(const QStringList& args) {
  const Parsed p = parse(args, {"-o", "--output"}, {});
  if (!p.error.isEmpty()) return usage(p.error, kMergeUsage);
  const QString out = p.options.value("-o", p.options.value("--output"));
  if (out.isEmpty()) return usage(QStringLiteral("the output file (-o) is missing"), kMergeUsage);
  if (p.positional.isEmpty()) return usage(QStringLiteral("no database file given"), kMergeUsage);
  if (!checkOutput(out)) return ExitFailed;

  Session s = batchSession();
  BatchPrompterScope batch;
  ImportObserver quiet;
  const QString part = partPath(out);
  const RunResult r = MergeDatabases(s, part, p.positional, quiet);
  if (r.end == RunEnd::Failed || r.end == RunEnd::Aborted) {
    complain(QStringLiteral("merge failed: ") + r.description);
    QFile::remove(part);
    return ExitFailed;
  }
  if (r.filesTaken == 0) {
    complain(QStringLiteral("no database file could be read; ") + out + QStringLiteral(" was not written"));
    QFile::remove(part);
    return ExitFailed;
  }
  qint64 rows = 0;
  try {
    auto database = db::Database::open(part, db::OpenMode::ReadOnlyShared);
    rows = CountLogRows(*database);
    ReadDataPeriod(s, *database);
    database->close();
  } catch (const db::DbError& e) {
    complain(out + QStringLiteral(": ") + e.text());
    QFile::remove(part);
    return ExitFailed;
  }
  if (!moveIntoPlace(part, out)) return ExitFailed;
  summary("merged", r.filesTaken, rows, s, out);
  return ExitOk;
}

int runQuery(const QStringList& args) {
  const Parsed p = parse(args, {}, {"--cp932"});
  if (!p.error.isEmpty()) return usage(p.error, kQueryUsage);
  if (p.positional.size() != 2) return usage(QStringLiteral("a database file and one query are needed"), kQueryUsage);
  const QString path = p.positional[0];
  const QString query = p.positional[1];
  if (!QFileInfo(path).isFile()) {
    complain(path + QStringLiteral(": no such file"));
    return ExitFailed;
  }
  BatchPrompterScope batch;
  try {
    auto database = db::Database::open(path, db::OpenMode::ReadOnlyShared);
    std::unique_ptr<db::RecordSet> rs = database->openRecordSet(query, db::RecordSetKind::Snapshot);
    CsvOptions options;
    options.encoding = p.flags.contains("--cp932") ? CsvEncoding::Cp932 : CsvEncoding::Utf8;
    if (const QString error = writeCsv(stdout, *rs, options); !error.isEmpty()) {
      complain(path + QStringLiteral(": the result was not written completely: ") + error);
      return ExitFailed;
    }
  } catch (const db::DbError& e) {
    complain(path + QStringLiteral(": ") + e.text());
    return ExitFailed;
  }
  return ExitOk;
}

}  // namespace cli
