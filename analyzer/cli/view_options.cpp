#include "analyzer/cli/view_options.h"

#include "analyzer/browse/url_history.h"
#include "analyzer/cli/server_options.h"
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

QList<cli::Arg> ViewArgs(bool kindRequired) {
  using namespace cli;
  Arg kind = choiceArg({"kind"}, {"all", "private", "global", "specified", "errors"},
                       QStringLiteral("the view, as the log list window's menu chooses it: all addresses, private, "
                                      "global, the specified address, or the failed requests") +
                           (kindRequired ? QString() : QStringLiteral(" (default all)")));
  kind.required = kindRequired;
  const QString pattern = QStringLiteral("a pattern"), day = QStringLiteral("a day as YYYY/MM/DD");
  return {
      kind,
      optionArg({"pattern"}, QStringLiteral("P"),
                QStringLiteral("replaces the private address patterns of the settings, or gives the address of "
                               "specified (a leading NOT excludes it); may be given more than once"),
                pattern),
      flagArg({"ok-only"}, QStringLiteral("only the requests that succeeded")),
      optionArg({"from"}, QStringLiteral("YYYY/MM/DD"), QStringLiteral("the first day of the period"), day),
      optionArg({"to"}, QStringLiteral("YYYY/MM/DD"), QStringLiteral("the last day of the period"), day),
      optionArg({"weekdays"}, QStringLiteral("1,7"),
                QStringLiteral("the weekdays taken, comma-separated, 1 Sunday to 7 Saturday; may be given more "
                               "than once"),
                QStringLiteral("numbers 1 (Sunday) to 7 (Saturday)")),
      choiceArg({"target"}, {"default", "home", "data", "all", "specified"},
                QStringLiteral("the target URLs: the default documents, the home pages (the home page "
                               "extensions), the data (all but the home pages), all, or those of --url (default "
                               "all)")),
      optionArg({"url"}, QStringLiteral("P"),
                QStringLiteral("the target URL pattern, with --target specified implied; a specified target "
                               "without it takes the newest entry of the list window's history"),
                pattern),
  };
}

std::optional<QString> ApplyViewOptions(const cli::Invocation& line, ViewOptions& o) {
  static const std::map<QString, int> kinds{{"all", ViewAll}, {"private", ViewPrivate}, {"global", ViewGlobal},
                                            {"specified", ViewSpecified}, {"errors", ViewErrors}};
  static const std::map<QString, int> targets{{"default", TargetDefaultDocs}, {"home", TargetHomePages},
                                              {"data", TargetData}, {"all", TargetAll},
                                              {"specified", TargetSpecified}};
  ViewListingRequest& req = o.request;
  req.okOnly = line.isSet(QStringLiteral("ok-only"));
  if (line.isSet(QStringLiteral("kind"))) {
    req.kind = kinds.at(line.value(QStringLiteral("kind")));
    o.kindGiven = true;
  }
  if (line.isSet(QStringLiteral("pattern"))) req.patterns = line.values(QStringLiteral("pattern"));
  for (const char* bound : {"from", "to"}) {
    const QString option = QString::fromLatin1(bound);
    if (!line.isSet(option)) continue;
    const auto day = parseDay(line.value(option));
    if (!day) return line.shown(option) + QStringLiteral(" needs a day as YYYY/MM/DD");
    (option == QLatin1String("from") ? req.from : req.to) = day;
  }
  if (line.isSet(QStringLiteral("weekdays"))) {
    for (const QString& v : line.values(QStringLiteral("weekdays"))) {
      for (const QString& p : v.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int d = p.trimmed().toInt(&ok);
        if (!ok || d < 1 || d > 7) return QStringLiteral("--weekdays needs numbers 1 (Sunday) to 7 (Saturday)");
        if (!req.weekdays.contains(d)) req.weekdays << d;
      }
    }
    if (req.weekdays.isEmpty()) return QStringLiteral("--weekdays needs at least one weekday");
  }
  if (line.isSet(QStringLiteral("target"))) req.target = targets.at(line.value(QStringLiteral("target")));
  if (line.isSet(QStringLiteral("url"))) {
    req.url = line.value(QStringLiteral("url"));
    o.urlGiven = true;
  }
  return std::nullopt;
}

std::optional<QString> CheckStoreChoice(const cli::Invocation& line) {
  if (ServerGiven(line)) {
    if (!line.positional().isEmpty()) return QStringLiteral("a database file and --server cannot both be given");
    return std::nullopt;
  }
  if (line.positional().isEmpty()) return QStringLiteral("no database given");
  if (line.positional().size() > 1) return QStringLiteral("more than one database given");
  return std::nullopt;
}

std::optional<QString> OpenViewListing(const cli::Invocation& line, ViewOptions& o,
                                       std::unique_ptr<db::Database>& database, ViewListing& listing) {
  if (o.urlGiven) o.request.target = TargetSpecified;
  if (ServerGiven(line)) {
    db::ServerLogin login;
    if (const auto error = ReadServerLogin(line, login)) return error;
    database = ConnectForReading(login);
  } else {
    const QString dbPath = line.positional().first();
    database = db::Database::open(dbPath, db::OpenMode::ReadOnlyShared);
    if (!database->tableNames().contains(QStringLiteral("WWW"), Qt::CaseInsensitive))
      return dbPath + QStringLiteral(" にはﾃｰﾌﾞﾙ WWW がありません。");
  }
  SettingsStore& store = SettingsStore::analyzer();
  if (o.request.target == TargetSpecified && !o.urlGiven) {
    // No typed URL: the newest entry of the list window's specified-URL history.
    const QStringList history = ReadUrlHistory(store, QStringLiteral("TargetURL0"));
    if (!history.isEmpty()) o.request.url = history.first();
  }
  return BuildViewListing(o.request, ReadPreferences(store), *database, listing);
}
