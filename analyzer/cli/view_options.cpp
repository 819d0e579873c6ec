#include "analyzer/cli/view_options.h"

#include "analyzer/browse/url_history.h"
#include "analyzer/store/preferences.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"

#include <map>

namespace {

std::optional<QDate> parseDay(const QString& text) {
  const QDate d = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
  if (d.isValid()) return d;
  return std::nullopt;
}

}  // namespace

const char* const kViewOptionsUsage =
    "--kind all|private|global|specified|errors [--pattern P] [--ok-only]\n"
    "       [--from YYYY/MM/DD] [--to YYYY/MM/DD] [--weekdays 1,7]\n"
    "       [--target default|home|data|all|specified] [--url P]";

bool TakeViewOption(const QStringList& args, int& i, ViewOptions& o, QString& error) {
  static const std::map<QString, int> kinds{{"all", ViewAll}, {"private", ViewPrivate}, {"global", ViewGlobal},
                                            {"specified", ViewSpecified}, {"errors", ViewErrors}};
  static const std::map<QString, int> targets{{"default", TargetDefaultDocs}, {"home", TargetHomePages},
                                              {"data", TargetData}, {"all", TargetAll},
                                              {"specified", TargetSpecified}};
  ViewListingRequest& req = o.request;
  const QString& a = args[i];
  const auto value = [&](QString& v) {
    if (i + 1 >= args.size()) return false;
    v = args[++i];
    return true;
  };
  QString v;
  if (a == QLatin1String("--ok-only")) {
    req.okOnly = true;
  } else if (a == QLatin1String("--kind")) {
    if (!value(v) || !kinds.count(v)) {
      error = QStringLiteral("--kind needs all, private, global, specified or errors");
      return true;
    }
    req.kind = kinds.at(v);
    o.kindGiven = true;
  } else if (a == QLatin1String("--pattern")) {
    if (!value(v)) {
      error = QStringLiteral("--pattern needs a pattern");
      return true;
    }
    if (!req.patterns) req.patterns = QStringList();
    req.patterns->append(v);
  } else if (a == QLatin1String("--from") || a == QLatin1String("--to")) {
    if (!value(v) || !parseDay(v)) {
      error = a + QStringLiteral(" needs a day as YYYY/MM/DD");
      return true;
    }
    (a == QLatin1String("--from") ? req.from : req.to) = parseDay(v);
  } else if (a == QLatin1String("--weekdays")) {
    const QString bad = QStringLiteral("--weekdays needs numbers 1 (Sunday) to 7 (Saturday)");
    if (!value(v)) {
      error = bad;
      return true;
    }
    for (const QString& p : v.split(u',', Qt::SkipEmptyParts)) {
      bool ok = false;
      const int d = p.trimmed().toInt(&ok);
      if (!ok || d < 1 || d > 7) {
        error = bad;
        return true;
      }
      if (!req.weekdays.contains(d)) req.weekdays << d;
    }
    if (req.weekdays.isEmpty()) error = QStringLiteral("--weekdays needs at least one weekday");
  } else if (a == QLatin1String("--target")) {
    if (!value(v) || !targets.count(v)) {
      error = QStringLiteral("--target needs default, home, data, all or specified");
      return true;
    }
    req.target = targets.at(v);
  } else if (a == QLatin1String("--url")) {
    if (!value(v)) {
      error = QStringLiteral("--url needs a pattern");
      return true;
    }
    req.url = v;
    o.urlGiven = true;
  } else {
    return false;
  }
  return true;
}

std::optional<QString> OpenViewListing(const QString& dbPath, ViewOptions& o, std::unique_ptr<db::Database>& database,
                                       ViewListing& listing) {
  if (o.urlGiven) o.request.target = TargetSpecified;
  database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
  if (!database->tableNames().contains(QStringLiteral("WWW"), Qt::CaseInsensitive))
    return dbPath + QStringLiteral(" にはﾃｰﾌﾞﾙ WWW がありません。");
  SettingsStore& store = SettingsStore::analyzer();
  if (o.request.target == TargetSpecified && !o.urlGiven) {
    // No typed URL: the newest entry of the list window's specified-URL history.
    const QStringList history = ReadUrlHistory(store, QStringLiteral("TargetURL0"));
    if (!history.isEmpty()) o.request.url = history.first();
  }
  return BuildViewListing(o.request, ReadPreferences(store), *database, listing);
}
