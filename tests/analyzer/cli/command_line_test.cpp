#include "analyzer/cli/command_line.h"

#include "tests/analyzer/cli/cli_text_run.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

CliText tavrinCli(const QStringList& args) { return runCliText(args); }

QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// `word` standing alone in `text`, not as part of a longer option or word.
bool mentions(const QString& text, const QString& word) {
  const QRegularExpression re(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(word) +
                              QStringLiteral("(?![\\w-])"));
  return re.match(text).hasMatch();
}

// The option words a help text names.
QSet<QString> optionWords(const QString& text) {
  static const QRegularExpression re(QStringLiteral("(?<![\\w-])--?[a-z][a-z0-9-]*"));
  QSet<QString> out;
  for (auto it = re.globalMatch(text); it.hasNext();) out.insert(it.next().captured());
  return out;
}

}  // namespace

// What each command's parser takes is what the help shows, for the program and for each
// command, and the other way round: the real program is asked both.
TEST(TavrinCliHelp, EveryOptionTheParserTakesIsInTheHelp) {
  const CliText program = tavrinCli({"--help"});
  ASSERT_EQ(program.exit, 0) << program.err.toStdString();
  for (const cli::Verb& verb : cli::verbs()) {
    SCOPED_TRACE(verb.name.toStdString());
    const CliText help = tavrinCli({verb.name, "--help"});
    ASSERT_EQ(help.exit, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("usage: tavrin-cli ") + verb.name)) << help.out.toStdString();
    EXPECT_TRUE(mentions(program.out, QStringLiteral("tavrin-cli ") + verb.name));

    QSet<QString> taken{"-h", "--help"};
    for (const cli::Arg& arg : verb.args) {
      for (const QString& name : arg.names) {
        const QString word = dashed(name);
        taken.insert(word);
        SCOPED_TRACE(word.toStdString());
        EXPECT_TRUE(mentions(help.out, word));
        EXPECT_TRUE(mentions(program.out, word));
        QStringList line{verb.name, word};
        if (arg.takesValue()) line << (arg.choices.isEmpty() ? QStringLiteral("x") : arg.choices.first());
        const CliText run = tavrinCli(line);
        EXPECT_FALSE(run.err.contains(QStringLiteral("unknown option"))) << run.err.toStdString();
      }
      for (const QString& choice : arg.choices) {
        EXPECT_TRUE(mentions(help.out, choice)) << choice.toStdString();
        EXPECT_TRUE(mentions(program.out, choice)) << choice.toStdString();
      }
    }
    EXPECT_TRUE(mentions(help.out, QStringLiteral("-h")) && mentions(help.out, QStringLiteral("--help")));
    // Nothing the help names is refused.
    const QSet<QString> named = optionWords(help.out);
    EXPECT_TRUE(taken.contains(named)) << QStringList((named - taken).values()).join(u' ').toStdString();

    const CliText unknown = tavrinCli({verb.name, "--no-such-option"});
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown option --no-such-option"))) << unknown.err.toStdString();
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("usage: tavrin-cli ") + verb.name)) << unknown.err.toStdString();
  }
  // The words that were missing once.
  for (const char* word : {"weekday-hour", "--average"}) {
    EXPECT_TRUE(mentions(program.out, QString::fromUtf8(word))) << word;
    EXPECT_TRUE(mentions(tavrinCli({"tally", "--help"}).out, QString::fromUtf8(word))) << word;
  }
  EXPECT_TRUE(tavrinCli({"help"}).out == program.out);
  EXPECT_EQ(tavrinCli({}).exit, 2);
}

// The one version number of the build, as convlog gives it too; the help lists the option.
TEST(TavrinCliHelp, VersionPrintsTheBuildsVersion) {
  const CliText version = tavrinCli({"--version"});
  EXPECT_EQ(version.exit, 0) << version.err.toStdString();
  EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
  EXPECT_EQ(version.out.section(u'\n', 0, 0), QStringLiteral("tavrin-cli " TAVRIN_VERSION));
  EXPECT_EQ(version.out, cli::versionText());
  const QString help = tavrinCli({"--help"}).out;
  EXPECT_TRUE(help.contains(QStringLiteral("\n       tavrin-cli --version\n"))) << help.toStdString();
  EXPECT_TRUE(mentions(help.section(QStringLiteral("commands:"), 0, 0), QStringLiteral("--version")));
  // Not an option of the commands: there it is refused like any unknown word.
  EXPECT_EQ(tavrinCli({"query", "--version"}).exit, 2);
}

TEST(TavrinCliHelp, LinesAsTheTableReadsThem) {
  const cli::Verb* tally = cli::findVerb(QStringLiteral("tally"));
  ASSERT_NE(tally, nullptr);
  struct Case {
    QStringList args;
    const char* error;  // empty: the line is read
  } cases[] = {
      {{"db", "--report", "weekday-hour", "--average", "--kind=errors"}, ""},
      {{"db", "--report", "url", "--pattern", "a", "--pattern=b", "-h"}, ""},
      {{"--", "--report"}, ""},
      {{"db", "--report", "bogus"}, "--report needs url, client-url, url-time or weekday-hour"},
      {{"db", "--bucket", "week"}, "--bucket needs hour, date, weekday, month, quarter, year or day"},
      {{"db", "--report"}, "--report needs url, client-url, url-time or weekday-hour"},
      {{"db", "--url"}, "--url needs a pattern"},
      {{"db", "--frob=1"}, "unknown option --frob=1"},
      {{"db", "-x"}, "unknown option -x"},
      {{"db", "--average=1"}, "--average"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(u' ').toStdString());
    QString error;
    bool help = false;
    const cli::Invocation line = cli::parseLine(*tally, c.args, &error, &help);
    if (*c.error == 0) {
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    } else {
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
  }
  QString error;
  bool help = false;
  const cli::Invocation line =
      cli::parseLine(*tally, {"db", "--pattern", "a", "--kind", "all", "--pattern=b", "--kind", "global", "--", "-x"},
                     &error, &help);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_FALSE(help);
  EXPECT_EQ(line.values(QStringLiteral("pattern")), (QStringList{"a", "b"}));
  EXPECT_EQ(line.value(QStringLiteral("kind")), QStringLiteral("global"));
  EXPECT_EQ(line.positional(), (QStringList{"db", "-x"}));
  EXPECT_FALSE(line.isSet(QStringLiteral("average")));
  cli::parseLine(*tally, {"--report", "--help"}, &error, &help);
  EXPECT_TRUE(help);
}
