/*
 * Checks the pure helpers behind the ping and trace tool: the caption of each mode, the output
 * file name, the classic Windows command lines, the program and terminal calls, and
 * PingAddressProblem, which returns an empty string for an address that may run and a reason for a
 * refused one.
 */
#include "analyzer/tools/ping_command.h"

#include <gtest/gtest.h>

TEST(PingCommand, CaptionOfEachMode) {
  EXPECT_EQ(PingCaption(PingMode::Ping), "Ping指定ｱﾄﾞﾚｽ");
  EXPECT_EQ(PingCaption(PingMode::Trace), "Tracert指定ｱﾄﾞﾚｽ");
}

TEST(PingCommand, OutputNameDropsTheDots) {
  EXPECT_EQ(PingOutputName(PingMode::Ping, "192.168.0.1", "/t/"), "/t/Pg19216801.txt");
  EXPECT_EQ(PingOutputName(PingMode::Trace, "www.example.jp", "/t/"), "/t/Trwwwexamplejp.txt");
}

TEST(PingCommand, ClassicCommandLines) {
  // With an output file the shell runs with /C and redirects to it; with none it uses /K. The true
  // flag adds -a to ping, and Windows9x switches to command.com.
  EXPECT_EQ(PingCommandText(PingMode::Ping, true, "192.168.0.1", "/t/Pg19216801.txt", "WindowsNT"),
            "cmd.exe /C ping.exe -a 192.168.0.1 > /t/Pg19216801.txt");
  EXPECT_EQ(PingCommandText(PingMode::Trace, true, "10.0.0.1", "", "WindowsNT"), "cmd.exe /K tracert.exe 10.0.0.1");
  EXPECT_EQ(PingCommandText(PingMode::Ping, false, "10.0.0.1", "", "Windows9x"), "command.com /K ping.exe 10.0.0.1");
  // This platform's family is neither Windows one: the NT form.
  EXPECT_EQ(PingCommandText(PingMode::Trace, false, "h", "/o.txt", ""), "cmd.exe /C tracert.exe h > /o.txt");
}

TEST(PingCommand, ProgramCalls) {
  // In program calls the flag works the other way round: false adds -n to ping. Both ping calls
  // are limited by -c 4, and traceroute takes only the address.
  EXPECT_EQ(PingProgramCall(PingMode::Ping, true, "10.0.0.1"), (ProgramCall{"ping", {"-c", "4", "10.0.0.1"}}));
  EXPECT_EQ(PingProgramCall(PingMode::Ping, false, "10.0.0.1"), (ProgramCall{"ping", {"-c", "4", "-n", "10.0.0.1"}}));
  EXPECT_EQ(PingProgramCall(PingMode::Trace, false, "10.0.0.1"), (ProgramCall{"traceroute", {"10.0.0.1"}}));
  // The address reaches the script as sh's $1 instead of being pasted into it, and the final exec
  // of the user's shell keeps the terminal open after the command.
  EXPECT_EQ(PingConsoleCall(PingMode::Ping, false, "h.example"),
            (ProgramCall{"x-terminal-emulator",
                         {"-e", "sh", "-c", R"(ping -c 4 -n "$1"; exec "${SHELL:-sh}")", "sh", "h.example"}}));
  EXPECT_EQ(PingConsoleCall(PingMode::Trace, true, "10.0.0.1").arguments.at(3),
            R"(traceroute "$1"; exec "${SHELL:-sh}")");
}

TEST(PingCommand, AddressesThatMayRun) {
  // A zone index, a plain host name and non-ASCII letters all pass.
  for (const char* a : {"192.168.0.1", "www.example.jp", "fe80::1%eth0", "localhost", "例え.jp"})
    EXPECT_EQ(PingAddressProblem(QString::fromUtf8(a)), "") << a;
}

TEST(PingCommand, RefusedAddresses) {
  const struct {
    const char* address;
    const char* reason;
  } cases[] = {
      {"-f", "ｱﾄﾞﾚｽの先頭に「-」は使えません。"},
      {"--help", "ｱﾄﾞﾚｽの先頭に「-」は使えません。"},
      {"10.0.0.1 -f", "ｱﾄﾞﾚｽに空白は使えません。"},
      {" 10.0.0.1", "ｱﾄﾞﾚｽに空白は使えません。"},
      {"10.0.0.1\t", "ｱﾄﾞﾚｽに空白は使えません。"},
      {"10.0.0.1\n", "ｱﾄﾞﾚｽに空白は使えません。"},
      {"a\u3000b", "ｱﾄﾞﾚｽに空白は使えません。"},
      {"a\x01", "ｱﾄﾞﾚｽに制御文字は使えません。"},
      {"10.0.0.1;rm", "ｱﾄﾞﾚｽに「;」は使えません。"},
      {"a&&b", "ｱﾄﾞﾚｽに「&」は使えません。"},
      {"a|b", "ｱﾄﾞﾚｽに「|」は使えません。"},
      {"a>b", "ｱﾄﾞﾚｽに「>」は使えません。"},
      {"$(id)", "ｱﾄﾞﾚｽに「$」は使えません。"},
      {"`id`", "ｱﾄﾞﾚｽに「`」は使えません。"},
      {"a\"b", "ｱﾄﾞﾚｽに「\"」は使えません。"},
      {"a'b", "ｱﾄﾞﾚｽに「'」は使えません。"},
      {"a*", "ｱﾄﾞﾚｽに「*」は使えません。"},
      {"../../x", "ｱﾄﾞﾚｽに「/」は使えません。"},
      {"a\\b", "ｱﾄﾞﾚｽに「\\」は使えません。"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PingAddressProblem(QString::fromUtf8(c.address)), QString::fromUtf8(c.reason)) << c.address;
}
