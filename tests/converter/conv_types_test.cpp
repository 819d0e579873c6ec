/*
 * Checks the converter's command tables and text. buildCommand joins the convlog folder, the kind
 * and type options, the output folder and the input into a display text, plus a program and
 * argument list that must split back to the same text. Also covered: blank handling in options and
 * paths, argument splitting with quotes, the zone text override, and the window tables of labels,
 * file prefixes and file kinds.
 */
#include "converter/conv_types.h"

#include "common/zone_text.h"

#include <gtest/gtest.h>

namespace {

// One row per kind and type of both tables, with the exact command text expected.
struct CommandCase {
  int kind;
  int type;
  const char* text;
};

// Every type of both tables, convlog in /usr/lib/tavrin, zone nine hours east.
const CommandCase kCommands[] = {
    {0, 0, "/usr/lib/tavrin/convlog -t none -nm:20000 -o /logs/out /logs/IN051210.log"},
    {0, 1, "/usr/lib/tavrin/convlog -t none -dm:20000 -o /logs/out /logs/IN051210.log"},
    {0, 2, "/usr/lib/tavrin/convlog -t ncsa:+0900 -nm:20000 -o /logs/out /logs/IN051210.log"},
    {0, 3, "/usr/lib/tavrin/convlog -t ncsa:+0900 -o /logs/out /logs/IN051210.log"},
    {0, 4, "/usr/lib/tavrin/convlog -t emwac -nm:20000 -o /logs/out /logs/IN051210.log"},
    {0, 5, "/usr/lib/tavrin/convlog -t emwac -o /logs/out /logs/IN051210.log"},
    {1, 0, "/usr/lib/tavrin/convlog -ii -d -t none -o /logs/out /logs/IN051210.log"},
    {1, 1, "/usr/lib/tavrin/convlog -in -d -t none -o /logs/out /logs/IN051210.log"},
    {1, 2, "/usr/lib/tavrin/convlog -ii -d -l1 -t ncsa -o /logs/out /logs/IN051210.log"},
    {1, 3, "/usr/lib/tavrin/convlog -ii -l1 -t ncsa -o /logs/out /logs/IN051210.log"},
    {1, 4, "/usr/lib/tavrin/convlog -ie -d -t ncsa -o /logs/out /logs/IN051210.log"},
    {1, 5, "/usr/lib/tavrin/convlog -ie -t ncsa -o /logs/out /logs/IN051210.log"},
    {1, 6, "/usr/lib/tavrin/convlog -ie -d -t none -o /logs/out /logs/IN051210.log"},
};

TEST(ConvTypes, CommandTextOfEveryType) {
  for (const auto& c : kCommands) {
    // Arguments: convlog folder, kind, type, output folder, input file, zone text.
    const conv::CommandLine cmd =
        conv::buildCommand("/usr/lib/tavrin", c.kind, c.type, "/logs/out", "/logs/IN051210.log", "+0900");
    EXPECT_EQ(cmd.text, QString::fromUtf8(c.text)) << c.kind << "/" << c.type;
    EXPECT_EQ(cmd.program, "/usr/lib/tavrin/convlog");
    // What runs is the text after the program, split at its blanks.
    EXPECT_EQ(cmd.program + u' ' + cmd.arguments.join(u' '), cmd.text) << c.kind << "/" << c.type;
  }
}

TEST(ConvTypes, OptionsKeepTheirBlanks) {
  // Exactly one blank before "-o " even where the zone ends the options.
  EXPECT_EQ(conv::optionsText(0, 3, "+0900"), " -t ncsa:+0900 ");
  EXPECT_EQ(conv::optionsText(0, 2, "-0500"), " -t ncsa:-0500 -nm:20000 ");
  // A type outside the table gives empty options.
  EXPECT_EQ(conv::optionsText(1, 7, "+0900"), "");
}

TEST(ConvTypes, PathsWithBlanksAreQuotedAndSplitBackWhole) {
  const conv::CommandLine cmd = conv::buildCommand("/opt/Tavrin Tools", 1, 0, "/srv/Program Files/Logs",
                                                   "/srv/logs/IN051210.log", "+0900");
  // The program path is never quoted; a path with a blank is, one without is not.
  EXPECT_EQ(cmd.text,
            "/opt/Tavrin Tools/convlog -ii -d -t none -o \"/srv/Program Files/Logs\" /srv/logs/IN051210.log");
  // The program is the folder plus "/convlog" with no quotes, even with a blank in the folder; the
  // argument list carries no quotes at all.
  EXPECT_EQ(cmd.program, "/opt/Tavrin Tools/convlog");
  EXPECT_EQ(cmd.arguments,
            (QStringList{"-ii", "-d", "-t", "none", "-o", "/srv/Program Files/Logs", "/srv/logs/IN051210.log"}));

  // A pattern goes through unchanged, for convlog to expand.
  const conv::CommandLine pattern =
      conv::buildCommand("/bin", 1, 4, "/out", "/srv/My Logs/ex*.log", "+0900");
  // The pattern is quoted in the text because of its blank, but left unexpanded in both forms.
  EXPECT_EQ(pattern.arguments.last(), "/srv/My Logs/ex*.log");
  EXPECT_TRUE(pattern.text.endsWith(" \"/srv/My Logs/ex*.log\""));
}

TEST(ConvTypes, ArgumentSplit) {
  const struct {
    const char* text;
    QStringList args;
  } cases[] = {
      {"a b", {"a", "b"}},
      {"  a   b  ", {"a", "b"}},
      {"-o \"x y\" z", {"-o", "x y", "z"}},
      {"\"a b\"\"c\" d", {"a bc", "d"}},
      {"\"\" x", {"", "x"}},
      {"", {}},
  };
  // Blanks outside quotes split; quoted parts next to each other join into one argument ("a b"
  // plus "c" gives "a bc"), and a pair of empty quotes still gives an empty argument.
  for (const auto& c : cases) EXPECT_EQ(conv::splitArguments(QString::fromUtf8(c.text)), c.args) << c.text;
}

TEST(ConvTypes, ZoneTextIsTheMachinesUnlessSet) {
  // An empty zone text means "use this machine's", so ZoneText falls back to MachineZoneText.
  conv::setZoneText(QString());
  EXPECT_EQ(conv::ZoneText(), MachineZoneText());
  conv::setZoneText("+0900");
  EXPECT_EQ(conv::ZoneText(), "+0900");
}

TEST(ConvTypes, TablesForTheWindows) {
  // Kind 0 lists six types and kind 1 seven; typeLabel gives "" outside either range.
  EXPECT_EQ(conv::typeListTexts(0).size(), 6);
  EXPECT_EQ(conv::typeListTexts(1).size(), 7);
  EXPECT_EQ(conv::typeListTexts(1).at(4), "W3C拡張形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換)");
  EXPECT_EQ(conv::typeLabel(1, 2), "INyymmdd.log --> INmmddyy.log.ncsa.dns");
  EXPECT_EQ(conv::typeLabel(0, 1), "NCyymmdd.log --> NCSAmmddyy.log");
  EXPECT_EQ(conv::typeLabel(1, -1), "");
  EXPECT_EQ(conv::typeLabel(0, 6), "");

  // The daily file's prefix and the manual window's file kind.
  const struct {
    int kind, type;
    const char* prefix;
    int files;
  } cases[] = {{1, 0, "IN", 0}, {1, 1, "NC", 1}, {1, 3, "IN", 0}, {1, 4, "EX", 2}, {1, 6, "EX", 2},
               {0, 1, "NC", 1}, {0, 4, "IN", 0}, {0, 5, "IN", 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(conv::typePrefix(c.kind, c.type), c.prefix) << c.kind << "/" << c.type;
    EXPECT_EQ(conv::convType(c.kind, c.type)->files, c.files) << c.kind << "/" << c.type;
  }
}

}  // namespace
