#include "analyzer/cli/view_command.h"

#include "analyzer/browse/url_history.h"
#include "analyzer/browse/view_listing.h"
#include "analyzer/cli/commands.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "platform/db/engine.h"

#include <QByteArray>
#include <map>

namespace {

const char* kUsage =
    "usage: tavrin-cli view [--cp932] DB --kind all|private|global|specified|errors [--pattern P] [--ok-only]\n"
    "       [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--weekdays 1,7]\n"
    "       [--target default|home|data|all|specified] [--url P]\n";

void print(std::FILE* f, const QString& text) {
  const QByteArray b = text.toUtf8();
  std::fwrite(b.constData(), 1, size_t(b.size()), f);
}

int usage(std::FILE* err, const QString& why) {
  print(err, QStringLiteral("tavrin-cli view: ") + why + u'\n');
  std::fputs(kUsage, err);
  return 2;
}

std::optional<QDate> parseDay(const QString& text) {
  const QDate d = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
  if (d.isValid()) return d;
  return std::nullopt;
}

}  // namespace

int RunViewCommand(const QStringList& args, std::FILE* out, std::FILE* err) {
  static const std::map<QString, int> kinds{{"all", ViewAll}, {"private", ViewPrivate}, {"global", ViewGlobal},
                                            {"specified", ViewSpecified}, {"errors", ViewErrors}};
  static const std::map<QString, int> targets{{"default", TargetDefaultDocs}, {"home", TargetHomePages},
                                              {"data", TargetData}, {"all", TargetAll},
                                              {"specified", TargetSpecified}};
  ViewListingRequest req;
  QString dbPath;
  bool kindGiven = false, urlGiven = false;
  CsvOptions csv;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const auto value = [&](QString& v) {
      if (i + 1 >= args.size()) return false;
      v = args[++i];
      return true;
    };
    QString v;
    if (a == QLatin1String("--ok-only")) {
      req.okOnly = true;
    } else if (a == QLatin1String("--cp932")) {
      csv.encoding = CsvEncoding::Cp932;
    } else if (a == QLatin1String("--kind")) {
      if (!value(v) || !kinds.count(v)) return usage(err, QStringLiteral("--kind needs all, private, global, specified or errors"));
      req.kind = kinds.at(v);
      kindGiven = true;
    } else if (a == QLatin1String("--pattern")) {
      if (!value(v)) return usage(err, QStringLiteral("--pattern needs a pattern"));
      if (!req.patterns) req.patterns = QStringList();
      req.patterns->append(v);
    } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
      if (!value(v) || !parseDay(v)) return usage(err, a + QStringLiteral(" needs a day as YYYY/MM/DD"));
      (a == QLatin1String("--from") ? req.from : req.to) = parseDay(v);
    } else if (a == QLatin1String("--weekdays")) {
      if (!value(v)) return usage(err, QStringLiteral("--weekdays needs numbers 1 (Sunday) to 7 (Saturday)"));
      for (const QString& p : v.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = p.trimmed().toInt(&ok);
        if (!ok || d < 1 || d > 7) return usage(err, QStringLiteral("--weekdays needs numbers 1 (Sunday) to 7 (Saturday)"));
        if (!req.weekdays.contains(d)) req.weekdays << d;
      }
      if (req.weekdays.isEmpty()) return usage(err, QStringLiteral("--weekdays needs at least one weekday"));
    } else if (a == QLatin1String("--target")) {
      if (!value(v) || !targets.count(v)) return usage(err, QStringLiteral("--target needs default, home, data, all or specified"));
      req.target = targets.at(v);
    } else if (a == QLatin1String("--url")) {
      if (!value(v)) return usage(err, QStringLiteral("--url needs a pattern"));
      req.url = v;
      urlGiven = true;
    } else if (a.startsWith(QLatin1String("--"))) {
      return usage(err, QStringLiteral("unknown option ") + a);
    } else if (dbPath.isEmpty()) {
      dbPath = a;
    } else {
      return usage(err, QStringLiteral("more than one database given"));
    }
  }
  if (dbPath.isEmpty()) return usage(err, QStringLiteral("no database given"));
  if (!kindGiven) return usage(err, QStringLiteral("--kind is required"));
  if (urlGiven) req.target = TargetSpecified;

  try {
    auto database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
    if (!database->tableNames().contains(QStringLiteral("WWW"), Qt::CaseInsensitive)) {
      print(err, QStringLiteral("tavrin-cli view: ") + dbPath + QStringLiteral(" にはﾃｰﾌﾞﾙ WWW がありません。\n"));
      return 1;
    }
    SettingsStore& store = SettingsStore::analyzer();
    if (req.target == TargetSpecified && !urlGiven) {
      // No typed URL: the newest entry of the list window's specified-URL history.
      const QStringList history = ReadUrlHistory(store, QStringLiteral("TargetURL0"));
      if (!history.isEmpty()) req.url = history.first();
    }
    ViewListing listing;
    if (const auto error = BuildViewListing(req, ReadPreferences(store), *database, listing)) {
      print(err, QStringLiteral("tavrin-cli view: ") + *error + u'\n');
      return 1;
    }
    auto rs = database->openRecordSet(listing.query, db::RecordSetKind::Dynaset);
    csv.columns = listing.columns;
    if (const QString error = cli::writeCsv(out, *rs, csv); !error.isEmpty()) {
      print(err, QStringLiteral("tavrin-cli view: the rows were not written completely: ") + error + u'\n');
      return 1;
    }
  } catch (const db::DbError& e) {
    print(err, QStringLiteral("tavrin-cli view: ") + e.text() + u'\n');
    return 1;
  }
  return 0;
}

namespace cli {
int runView(const QStringList& args) { return RunViewCommand(args); }
}  // namespace cli
