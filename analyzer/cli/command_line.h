#pragma once
// tavrin-cli's commands and their arguments as one table. The parser of each command is
// built from it and so is every help and usage text, so what a command accepts and what
// its help shows cannot differ.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace cli {

// One word of a command's line: an option, or a positional argument (no names).
struct Arg {
  QStringList names;    // without dashes: {"o", "output"}; empty for a positional argument
  QString value;        // the value as the help shows it ("OUT.mdb", "DB", "LOG..."); empty for a flag
  QString help;
  bool required = false;  // shown without brackets in the usage line
  QStringList choices;    // the only values taken; the usage line shows them as the value
  QString needs;          // what the option's error says it needs ("a pattern"), else "a value"

  bool isOption() const { return !names.isEmpty(); }
  bool takesValue() const { return !value.isEmpty() || !choices.isEmpty(); }
  QString shownName() const;  // "-o", "--kind"
  QString shownValue() const;
};

// The ways to write a line of the table.
Arg optionArg(const QStringList& names, const QString& value, const QString& help, const QString& needs = {});
Arg flagArg(const QStringList& names, const QString& help);
Arg choiceArg(const QStringList& names, const QStringList& choices, const QString& help);
Arg positionalArg(const QString& value, const QString& help);
Arg required(Arg arg);

class Invocation;

struct Verb {
  QString name;
  QString summary;
  QList<Arg> args;  // in the order of the usage line; -h/--help is added to every verb
  int (*run)(const Invocation& line);
};

// The words of one command line as its verb's table reads them.
class Invocation {
 public:
  const Verb& verb() const { return *verb_; }
  bool isSet(const QString& option) const;
  QString value(const QString& option, const QString& otherwise = QString()) const;  // the last given
  QStringList values(const QString& option) const;                                   // in order given
  const QStringList& positional() const { return positional_; }
  // The option as the user would type it, for messages: "--kind".
  QString shown(const QString& option) const;

 private:
  friend Invocation parseLine(const Verb& verb, const QStringList& args, QString* error, bool* help);
  const Arg& arg(const QString& option) const;
  const Verb* verb_ = nullptr;
  QSet<QString> set_;                // by the first name of each option
  QMap<QString, QStringList> values_;
  QStringList positional_;
};

// The commands, in the order the help lists them.
const QList<Verb>& verbs();
const Verb* findVerb(const QString& name);

// Parses the words after the verb. `error` gets why the line cannot be run, empty when it
// can; `help` is set when -h or --help was given (the line need not be right then).
Invocation parseLine(const Verb& verb, const QStringList& args, QString* error, bool* help);

// `lead` + "tavrin-cli import -o OUT.mdb [--filter-mode N] ... LOG...", broken into lines
// of at most 79 characters, without a final line break.
QString usageLine(const Verb& verb, const QString& lead = QString());
// The usage line, the summary and every argument with what it means.
QString verbHelp(const Verb& verb);
// What `tavrin-cli --version` prints: the program and the version of Tavrin it belongs to.
QString versionText();
// Every command's help, with how the program is called and its exit statuses.
QString programHelp();
// The usage lines of the commands alone, for a line that names no command or a wrong one.
QString briefHelp();

// Writes "tavrin-cli VERB: why" and the verb's usage line to `err`; returns the exit status
// of a usage error.
int usageError(const Verb& verb, const QString& why, std::FILE* err = stderr);

// The whole program: `args` are the words after its name.
int runCommandLine(const QStringList& args);

}  // namespace cli
