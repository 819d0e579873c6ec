/*
 * Defines the command table of the batch command line and turns an argument list into a call.
 * runCommandLine takes the first word as a command, or as a request for help or the version, and
 * finds the Verb by name. parseLine then builds an Invocation with QCommandLineParser from the
 * verb's Arg list, and the verb's run function is called with it. The same Arg lists drive the
 * help text, laid out and wrapped to a fixed width by usageLine, section and describe. Invocation
 * looks an option up by any of its names and stores values under the first name. It stops the
 * program if a command asks for an option outside its own table.
 */
#include "analyzer/cli/command_line.h"

#include "analyzer/cli/server_options.h"

#include "analyzer/cli/commands.h"
#include "analyzer/cli/view_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace cli {
namespace {

// Help lines wrap at 79 columns; option labels get 24 columns, plus a 2-space indent, before their
// text begins.
constexpr int kWidth = 79;
constexpr int kLabelWidth = 24;

// One-letter names take one dash, longer ones two: "o" gives -o, "output" gives --output.
QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

const Arg& helpArg() {
  // One static help Arg is shared by every verb and the program; parseLine and runCommandLine
  // compare against its names.
  static const Arg arg = flagArg({"h", "help"}, QStringLiteral("shows this help and does nothing else"));
  return arg;
}

const Arg& versionArg() {
  static const Arg arg = flagArg({"version"}, QStringLiteral("shows the version and does nothing else"));
  return arg;
}

// The options taken in place of a command, in the order the help lists them.
const QList<Arg>& programArgs() {
  static const QList<Arg> args{helpArg(), versionArg()};
  return args;
}

// Matches only the dashed form of each name, so "--o" does not match "o".
bool names(const Arg& a, const QString& word) {
  for (const QString& n : a.names)
    if (word == dashed(n)) return true;
  return false;
}

// The verb's arguments with the help option every verb takes.
QList<Arg> allArgs(const Verb& verb) { return verb.args + QList<Arg>{helpArg()}; }

// Breaks `words` (each kept whole) into lines of at most kWidth characters where it can;
// lines after the first start with `indent` spaces. A `first` ending in a space takes
// the first word without another.
QString wrap(const QStringList& words, const QString& first, int indent) {
  QString out = first;
  qsizetype lineStart = 0;
  bool atStart = first.isEmpty() || first.back() == u' ';
  for (const QString& w : words) {
    // Empty words add nothing, not even a space.
    if (w.isEmpty()) continue;
    // Breaks before a word when the line, a space and the word would pass kWidth. Example: a line
    // of 75 characters and the word "rows" need 80, so the line breaks. A word longer than a line
    // still goes alone onto a new line and overruns it.
    if (!atStart && out.size() - lineStart + 1 + w.size() > kWidth) {
      out += u'\n';
      lineStart = out.size();
      out += QString(indent, u' ');
      atStart = true;
    }
    if (!atStart) out += u' ';
    out += w;
    atStart = false;
  }
  return out;
}

QString wrapText(const QString& text, const QString& first, int indent) {
  // Runs of spaces in the help text collapse to single spaces.
  return wrap(text.split(u' ', Qt::SkipEmptyParts), first, indent);
}

QString synopsis(const Arg& a) {
  // Positionals show their value name; options show their first name, plus the value name when
  // they take one. Options not marked required are bracketed, so an optional option with value N
  // reads "[--filter-mode N]".
  QString word = a.isOption() ? a.shownName() : a.shownValue();
  if (a.isOption() && a.takesValue()) word += u' ' + a.shownValue();
  return a.required || !a.isOption() ? word : u'[' + word + u']';
}

QString label(const Arg& a) {
  // Every name of an option is listed, as "-o, --output OUT.mdb".
  if (!a.isOption()) return a.shownValue();
  QStringList names;
  for (const QString& n : a.names) names << dashed(n);
  QString out = names.join(QStringLiteral(", "));
  if (a.takesValue()) out += u' ' + a.shownValue();
  return out;
}

// One argument with what it means: the label, then the text beside it or below it.
QString describe(const Arg& a) {
  const QString head = QStringLiteral("  ") + label(a);
  const int column = kLabelWidth + 2;
  // A head that leaves fewer than two spaces before column 26 puts the text on the next line at
  // that column. A long choice list such as that of --report does this.
  if (head.size() + 2 > column) return head + u'\n' + wrapText(a.help, QString(column, u' '), column);
  // leftJustified pads the head with spaces to the column, so wrap starts the text right there
  // with no extra space.
  return wrapText(a.help, head.leftJustified(column, u' '), column);
}

// The usage line, the summary and the arguments; the help option is left to the caller.
QString section(const Verb& verb, const QString& lead) {
  // The summary wraps with a 2-space indent on every line.
  QString out = usageLine(verb, lead) + QStringLiteral("\n") + wrapText(verb.summary, QStringLiteral("  "), 2) +
                QStringLiteral("\n");
  for (const Arg& a : verb.args) out += describe(a) + u'\n';
  return out;
}

QString needsText(const Arg& a) {
  // The message comes from the Arg's needs text, else its choices, else a plain "needs a value".
  // Example: the four report choices give "--report needs url, client-url, url-time or
  // weekday-hour"; a single choice is named alone.
  if (!a.needs.isEmpty()) return a.shownName() + QStringLiteral(" needs ") + a.needs;
  if (!a.choices.isEmpty()) {
    QStringList head = a.choices;
    const QString last = head.takeLast();
    return a.shownName() + QStringLiteral(" needs ") + (head.isEmpty() ? last : head.join(QStringLiteral(", ")) +
                                                                                   QStringLiteral(" or ") + last);
  }
  return a.shownName() + QStringLiteral(" needs a value");
}

// The option word as typed ("--x=1") whose name the parser did not know.
QString typedWord(const QStringList& args, const QString& name) {
  for (const QString& a : args) {
    // Words after "--" are positionals and are not searched.
    if (a == QLatin1String("--")) break;
    if (!a.startsWith(u'-') || a == QLatin1String("-")) continue;
    QString bare = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
    // Strips the dashes and any "=value", so "--x=1" and "-x" both compare as "x"; without "=",
    // indexOf gives -1 and left(-1) keeps the whole word.
    bare = bare.left(bare.indexOf(u'='));
    if (bare == name) return a;
  }
  // When the name cannot be found as typed, its dashed form is shown.
  return dashed(name);
}

}  // namespace

// The table's builders: flagArg leaves the value name empty, positionalArg leaves the names empty,
// choiceArg adds the allowed values, and required marks an Arg, which the synopsis then shows
// without brackets.
Arg optionArg(const QStringList& names, const QString& value, const QString& help, const QString& needs) {
  Arg a;
  a.names = names;
  a.value = value;
  a.help = help;
  a.needs = needs;
  return a;
}

Arg flagArg(const QStringList& names, const QString& help) { return optionArg(names, {}, help); }

Arg choiceArg(const QStringList& names, const QStringList& choices, const QString& help) {
  Arg a = optionArg(names, {}, help);
  a.choices = choices;
  return a;
}

Arg positionalArg(const QString& value, const QString& help) { return optionArg({}, value, help); }

// Takes its Arg by value and returns the changed copy, so it wraps a builder call in place.
Arg required(Arg arg) {
  arg.required = true;
  return arg;
}

// Options show their first name dashed; positionals show their value name, such as "DB".
QString Arg::shownName() const { return names.isEmpty() ? value : dashed(names.first()); }

// Choices take the place of the value name, as "html|json".
QString Arg::shownValue() const { return choices.isEmpty() ? value : choices.join(u'|'); }

// Looks the option up by any of its names in the verb's table, then in the shared help Arg. qFatal
// ends the program, so a caller never gets back a missing Arg.
const Arg& Invocation::arg(const QString& option) const {
  for (const Arg& a : verb_->args)
    if (a.names.contains(option)) return a;
  if (helpArg().names.contains(option)) return helpArg();
  // A command reading an option its table does not hold is a fault of this program.
  qFatal("tavrin-cli %s: the option %s is not in its table", qPrintable(verb_->name), qPrintable(option));
}

// set_ and values_ are keyed by the first name, so isSet("output") and isSet("o") agree.
bool Invocation::isSet(const QString& option) const { return set_.contains(arg(option).names.first()); }

QStringList Invocation::values(const QString& option) const { return values_.value(arg(option).names.first()); }

QString Invocation::value(const QString& option, const QString& otherwise) const {
  const QStringList all = values(option);
  // A repeated option keeps all its values, and the last one wins: "-o a -o b" means b.
  return all.isEmpty() ? otherwise : all.last();
}

QString Invocation::shown(const QString& option) const { return arg(option).shownName(); }

const QList<Verb>& verbs() {
  // Built once on first use; the order here is the order of the commands in programHelp and
  // briefHelp.
  static const QList<Verb> table = [] {
    const Arg cp932 = flagArg({"cp932"}, QStringLiteral("writes the Japanese Windows code page instead of UTF-8"));
    QList<Verb> v;
    const Arg fileOutput = optionArg(
        {"o", "output"}, QStringLiteral("OUT.mdb"),
        QStringLiteral("the new database (without --server); it is written as OUT.mdb.part and moved into place "
                       "when complete, so a failed run leaves an older file of that name as it was"));
    // Shared by query, view, tally and report as their database positional.
    const Arg storeDb =
        positionalArg(QStringLiteral("DB"), QStringLiteral("the database, opened read-only (not with --server)"));
    v << Verb{QStringLiteral("import"),
              QStringLiteral("Reads log files into a new database, as the analyzer's import does, or with --server "
                             "into a server's database, skipping files imported there before. Files that are "
                             "not logs and lines that do not convert are skipped and reported on standard error "
                             "(file, line and reason). Ends with one line: files read, rows stored, first and last "
                             "接続日時."),
              QList<Arg>{fileOutput,
               optionArg({"filter-mode"}, QStringLiteral("N"),
                         QStringLiteral("the lines left out by target URL: 0 none (default), 1 image files, 2 the "
                                        "extensions of --exclude, 3 all but the extensions of --homepage")),
               optionArg({"exclude"}, QStringLiteral("EXTS"),
                         QStringLiteral("the extensions --filter-mode 2 leaves out, comma-separated, without dots")),
               optionArg({"homepage"}, QStringLiteral("EXTS"),
                         QStringLiteral("the extensions --filter-mode 3 keeps, comma-separated, without dots "
                                        "(default htm,html,asp,pl,cgi)")),
               optionArg({"time-zone"}, QStringLiteral("ZONE"),
                         QStringLiteral("the zone W3C times (UTC) are stored in, such as Asia/Tokyo (default: the "
                                        "analyzer's setting, else this machine's zone)")),
               flagArg({"again"}, QStringLiteral("with --server: imports files that were imported there before")),
               positionalArg(QStringLiteral("LOG..."),
                             QStringLiteral("log files: IIS log file format, W3C extended, NCSA common or combined, "
                                            "each also gzip-compressed"))} +
                  ServerArgs(),
              runImport};
    v << Verb{QStringLiteral("merge"),
              QStringLiteral("Joins the rows of several databases into a new database, or with --server into a "
                             "server's database, each file as one import there, skipping files merged there "
                             "before."),
              QList<Arg>{fileOutput,
                         flagArg({"again"}, QStringLiteral("with --server: merges files that were merged there before")),
                         positionalArg(QStringLiteral("DB..."),
                                       QStringLiteral("the analyzer's databases; other files are skipped and reported"))} +
                  ServerArgs(),
              runServerMerge};
    QList<Arg> fromServer = ServerArgs();
    // Only export makes the first server argument required; the other verbs take ServerArgs
    // unchanged.
    fromServer.first() = required(fromServer.first());
    v << Verb{QStringLiteral("export"),
              QStringLiteral("Writes the rows of a view on a server into a new database, oldest first, as a file "
                             "import of the same logs stores them: it opens and merges like any saved database. "
                             "The view options are those of view; --kind defaults to all."),
              QList<Arg>{required(optionArg({"o", "output"}, QStringLiteral("OUT.mdb"),
                                            QStringLiteral("the new database; written beside and moved into place "
                                                           "when complete, so a failed run leaves nothing behind"))),
                         flagArg({"replace"}, QStringLiteral("replaces a file of that name, which is refused otherwise"))} +
                  ViewArgs(false) + fromServer,
              runExport};
    v << Verb{QStringLiteral("query"),
              QStringLiteral("Runs one query on a database and prints the result as CSV with a heading line, lines "
                             "ending in CR LF."),
              QList<Arg>{cp932, storeDb,
                         positionalArg(QStringLiteral("QUERY"),
                                       QStringLiteral("one query in the analyzer's query language (Like '*.asp', "
                                                      "#2001/03/20 00:00:00#, TRANSFORM ... PIVOT and the rest)"))} +
                  ServerArgs(),
              runQuery};
    v << Verb{QStringLiteral("view"),
              QStringLiteral("Prints the rows the log list window shows for that view, newest first, as CSV with "
                             "the columns it shows, in the form of query. Private patterns, the specified "
                             "address, default documents, home page extensions and the shown columns come from "
                             "the analyzer's settings."),
              QList<Arg>{cp932, storeDb} + ViewArgs(true) + ServerArgs(), runView};
    v << Verb{QStringLiteral("tally"),
              QStringLiteral("Prints the table a tally window shows for that view, as CSV with its heading line, in "
                             "the form of query. The view options are those of view; --kind defaults to all."),
              QList<Arg>{cp932, storeDb,
                         required(choiceArg(
                             {"report"}, {"url", "client-url", "url-time", "weekday-hour"},
                             QStringLiteral("url: requests per target URL, most first; client-url: client address "
                                            "by target URL; url-time: target URL by time bucket; weekday-hour: the "
                                            "34 lines of the chart window's CSV file (weekdays 日 to 土, then hours "
                                            "0～1 to 23～24)"))),
                         choiceArg({"bucket"}, {"hour", "date", "weekday", "month", "quarter", "year", "day"},
                                   QStringLiteral("the time bucket of url-time (weekdays headed 日 to 土); by "
                                                  "default chosen from the days of the data, as the window does")),
                         flagArg({"average"}, QStringLiteral("weekday-hour as averages per day instead of totals"))} +
                  ViewArgs(false) + ServerArgs(),
              runTally};
    v << Verb{QStringLiteral("report"),
              QStringLiteral("Writes a report of a view to share: one HTML page that opens in any browser without "
                             "a network (summary figures, requests per day, the weekday and hour charts, the top "
                             "target URLs, client addresses and failed URLs, every status), or the same as JSON. "
                             "The view options are those of view; --kind defaults to all."),
              QList<Arg>{required(optionArg({"o", "output"}, QStringLiteral("OUT.html"),
                                            QStringLiteral("the report; written beside and moved into place when "
                                                           "complete"))),
                         choiceArg({"format"}, {"html", "json"},
                                   QStringLiteral("html (default) or json, the same content for scripts")),
                         storeDb} +
                  ViewArgs(false) + ServerArgs(),
              runReport};
    v << Verb{QStringLiteral("server-init"),
              QStringLiteral("Makes the database, the table WWW and the record of imported files on a ClickHouse "
                             "server; with --cluster a table on every shard and distributed tables over them. An "
                             "existing layout is kept; a WWW of other columns is refused."),
              QList<Arg>{optionArg({"cluster"}, QStringLiteral("NAME"),
                                   QStringLiteral("the cluster of the server's configuration (remote_servers) to "
                                                  "spread the rows over")),
                         flagArg({"print"}, QStringLiteral("prints the statements instead of running them, for a "
                                                           "database administrator"))} +
                  ServerArgs(),
              runServerInit};
    v << Verb{QStringLiteral("server-clean"),
              QStringLiteral("Deletes from a ClickHouse server the rows that no import shows: those of imports that "
                             "were killed before they completed (claimed and not renewed for --min-age seconds), of "
                             "imports that gave way to another run of the same file, and of imports taken back. "
                             "Every import does this too before its first file; prints what it removed."),
              QList<Arg>{optionArg({"min-age"}, QStringLiteral("SECONDS"),
                                   QStringLiteral("how long an import must have been silent to count as killed "
                                                  "(600 by default; a running import renews its claim every minute)"))} +
                  ServerArgs(),
              runServerClean};
    return v;
  }();
  return table;
}

// Returns a pointer into the static table, valid for the whole run; an unknown name gives null.
const Verb* findVerb(const QString& name) {
  for (const Verb& v : verbs())
    if (v.name == name) return &v;
  return nullptr;
}

Invocation parseLine(const Verb& verb, const QStringList& args, QString* error, bool* help) {
  const QList<Arg> all = allArgs(verb);
  QCommandLineParser parser;
  // -o and -h as the short forms; a single dash before a longer word names it too.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Positionals are not declared here; the parser collects every word that is not an option.
  for (const Arg& a : all) {
    if (!a.isOption()) continue;
    QCommandLineOption option(a.names);
    if (a.takesValue()) option.setValueName(a.shownValue());
    parser.addOption(option);
  }
  // A program name goes first because the parser takes the first word as the program.
  const bool parsed = parser.parse(QStringList{QStringLiteral("tavrin-cli")} + args);

  Invocation line;
  line.verb_ = &verb;
  // -h or --help anywhere before "--" asks for the help, even where the parser would take
  // it as the value of the option before it.
  *help = false;
  for (const QString& a : args) {
    if (a == QLatin1String("--")) break;
    if (a == QLatin1String("-h") || a == QLatin1String("--help")) *help = true;
  }
  *help = *help || parser.isSet(helpArg().names.first());
  error->clear();
  // After a failed parse only the verb is filled in; runCommandLine looks at help, then at the
  // error, before using the Invocation.
  if (!parsed) {
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
      *error = QStringLiteral("unknown option ") + typedWord(args, unknown.first());
    } else {
      // The parser takes the next word as the value whatever it is: only the last word can
      // lack one.
      *error = parser.errorText();
      const QString last = args.isEmpty() ? QString() : args.last();
      // Example: "import -o" ends in -o, so the parser's text gives way to "-o needs a value".
      for (const Arg& a : all)
        for (const QString& n : a.names)
          if (a.takesValue() && (last == QStringLiteral("-") + n || last == QStringLiteral("--") + n))
            *error = needsText(a);
    }
    return line;
  }
  for (const Arg& a : all) {
    // Only options the parser saw are recorded, which is what isSet tests.
    if (!a.isOption() || !parser.isSet(a.names.first())) continue;
    line.set_.insert(a.names.first());
    const QStringList values = parser.values(a.names.first());
    line.values_.insert(a.names.first(), values);
    for (const QString& v : values)
      if (!a.choices.isEmpty() && !a.choices.contains(v) && error->isEmpty()) *error = needsText(a);
  }
  line.positional_ = parser.positionalArguments();
  return line;
}

QString usageLine(const Verb& verb, const QString& lead) {
  QStringList words;
  for (const Arg& a : verb.args) words << synopsis(a);
  // Lines after the first are indented 6 spaces.
  return wrap(words, lead + QStringLiteral("tavrin-cli ") + verb.name, 6);
}

QString verbHelp(const Verb& verb) {
  // The help option goes last, because section leaves it out.
  return section(verb, QStringLiteral("usage: ")) + describe(helpArg()) + u'\n';
}

QString versionText() {
  return QStringLiteral("tavrin-cli " TAVRIN_VERSION "\n"
                        "The batch command line of the Tavrin access log analyzer.\n");
}

QString programHelp() {
  QString out = QStringLiteral(
      "usage: tavrin-cli COMMAND [ARGUMENTS]\n"
      "       tavrin-cli [COMMAND] --help\n");
  for (const Arg& a : programArgs())
    if (a.names != helpArg().names) out += QStringLiteral("       tavrin-cli ") + a.shownName() + u'\n';
  out += u'\n';
  for (const Arg& a : programArgs()) out += describe(a) + u'\n';
  out += QStringLiteral("\ncommands:\n");
  for (const Verb& v : verbs()) out += u'\n' + section(v, QString());
  // The exit codes here are those of ExitOk, ExitFailed and ExitUsage as the commands return them.
  out += QStringLiteral("\nexit status: 0 done, 1 nothing could be done, 2 usage error\n");
  return out;
}

QString briefHelp() {
  QString out = QStringLiteral("usage: tavrin-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
  // One usage line per command, indented 2 spaces, without summaries.
  for (const Verb& v : verbs()) out += usageLine(v, QStringLiteral("  ")) + u'\n';
  out += QStringLiteral("\ntavrin-cli --help tells them all; tavrin-cli COMMAND --help tells one.\n");
  return out;
}

int usageError(const Verb& verb, const QString& why, std::FILE* err) {
  // Writes the reason, then the command's usage line, and returns ExitUsage for the caller to pass
  // on.
  printText(err, QStringLiteral("tavrin-cli ") + verb.name + QStringLiteral(": ") + why + u'\n' +
                     usageLine(verb, QStringLiteral("usage: ")) + u'\n');
  std::fflush(err);
  return ExitUsage;
}

int runCommandLine(const QStringList& arguments) {
  QStringList args = arguments;
  // An empty line is a usage error, with the short help on standard error.
  if (args.isEmpty()) {
    printText(stderr, briefHelp());
    return ExitUsage;
  }
  const QString name = args.takeFirst();
  // The bare word "help" is taken like --help.
  if (names(helpArg(), name) || name == QLatin1String("help")) {
    printText(stdout, programHelp());
    return ExitOk;
  }
  if (names(versionArg(), name)) {
    printText(stdout, versionText());
    return ExitOk;
  }
  const Verb* verb = findVerb(name);
  if (!verb) {
    // An unknown command is reported, then the short help lists the commands.
    complain(QStringLiteral("unknown command ") + name);
    printText(stderr, briefHelp());
    return ExitUsage;
  }
  QString error;
  bool help = false;
  const Invocation line = parseLine(*verb, args, &error, &help);
  // Help comes before any parse error, so "import --bogus --help" prints the help and ends with
  // success.
  if (help) {
    printText(stdout, verbHelp(*verb));
    return ExitOk;
  }
  if (!error.isEmpty()) return usageError(*verb, error);
  // Only a line that parsed cleanly and asked for no help reaches the command.
  return verb->run(line);
}

}  // namespace cli
