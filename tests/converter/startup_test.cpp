/*
 * Tests how the converter learns its surroundings at start: reading the web server's parameters
 * from a machine registry file, resolving the server's install and log folders, probing a convlog
 * program for its version, choosing a conversion kind, building the warnings shown when something
 * is missing, and writing or removing a desktop autostart entry. A MachineRegistry object writes
 * the file that conv::ReadRegValue and conv::readIisEnv then read, so each test sets its values
 * before reading them. Most tests work inside their own TestEnv folder. The two tests that change
 * environment variables put the saved value back before their checks end.
 */
#include "converter/autostart.h"
#include "converter/environment_check.h"
#include "converter/iis_env.h"
#include "converter/machine_registry.h"
#include "converter/version_check.h"

#include "tests/converter/probe_now.h"
#include "tests/support/conv_machine.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Values come back as the exact stored text, with %SystemRoot% left unexpanded. A missing file, a
// missing value name and a missing key all read as an empty string rather than an error.
TEST(MachineRegistry, ValuesAsTextAndMissingOnesEmpty) {
  TestEnv env;
  MachineRegistry reg(env.path("machine.ini"));
  const QString key = conv::iisParametersKey();
  EXPECT_EQ(conv::ReadRegValue(key, "MajorVersion"), "");  // no file yet
  reg.setIis("6", "%SystemRoot%/system32/inetsrv", "/srv/logs");
  EXPECT_EQ(conv::ReadRegValue(key, "MajorVersion"), "6");
  EXPECT_EQ(conv::ReadRegValue(key, "InstallPath"), "%SystemRoot%/system32/inetsrv");  // unexpanded
  EXPECT_EQ(conv::ReadRegValue(key, "Nothing"), "");
  // The value name exists only under the parameters key, so asking for it under any other key
  // finds nothing.
  EXPECT_EQ(conv::ReadRegValue("SYSTEM\\Other", "MajorVersion"), "");
}

// readIisEnv turns MajorVersion into an integer, where text that is not a number gives 0. It
// replaces every %SystemRoot% in InstallPath with the Windows folder passed in. For major 4, and
// not for 3 or 0, a log folder holding a W3SVC1 subfolder is narrowed to that subfolder, while a
// folder without one stays as given.
TEST(IisEnv, SystemRootAndTheFirstSiteFolder) {
  TestEnv env;
  MachineRegistry reg(env.path("machine.ini"));
  // Only Logs gets a W3SVC1 subfolder, so the cases can tell a narrowed folder from one left
  // alone.
  QDir().mkpath(env.path("Logs/W3SVC1"));
  QDir().mkpath(env.path("Plain"));
  const QString win = env.path("WINNT");
  struct Case {
    const char* major;
    QString logDir;
    int wantMajor;
    QString wantLogDir;
  } cases[] = {
      {"4", env.path("Logs"), 4, env.path("Logs/W3SVC1")},
      {"3", env.path("Logs"), 3, env.path("Logs")},
      {"6", env.path("Plain"), 6, env.path("Plain")},  // no W3SVC1 folder there
      {"x", env.path("Logs"), 0, env.path("Logs")},    // not a number reads as 0
      {"5", "", 5, ""},
  };
  for (const auto& c : cases) {
    // Both occurrences are replaced. With win = <tmp>/WINNT, "%SystemRoot%/inetsrv:%SystemRoot%"
    // becomes "<tmp>/WINNT/inetsrv:<tmp>/WINNT".
    reg.setIis(c.major, "%SystemRoot%/inetsrv:%SystemRoot%", c.logDir);
    const conv::IisEnv e = conv::readIisEnv(win);
    EXPECT_EQ(e.IisMajor, c.wantMajor) << c.major;
    EXPECT_EQ(e.IisLogDir, c.wantLogDir) << c.major;
    EXPECT_EQ(e.IisInstallDir, win + "/inetsrv:" + win);
  }
  // With every value empty, the major reads 0 and the install folder stays empty: the Windows
  // folder is not put in its place.
  reg.setIis("", "", "");
  const conv::IisEnv none = conv::readIisEnv(win);
  EXPECT_EQ(none.IisMajor, 0);
  EXPECT_EQ(none.IisInstallDir, "");
}

// The file the install writes, comments and all, points the converter at the installed
// convlog and leaves the log folder to the administrator.
TEST(IisEnv, TheInstalledMachineRegistryFile) {
  TestEnv env;
  MachineRegistry reg(env.path("machine.ini"));
  // The template is read from the source tree, relative to the test data folder, and @BINDIR@ is
  // substituted. The checks therefore cover the real template text rather than a copy of its
  // values.
  QFile in(QDir::cleanPath(QStringLiteral(TAVRIN_TEST_DATA "/../../packaging/machine-registry.ini.in")));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QFile out(env.path("machine.ini"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(in.readAll().replace("@BINDIR@", "/opt/tavrin/bin"));
  out.close();
  // An empty Windows folder is passed, so the values come straight from the template.
  const conv::IisEnv e = conv::readIisEnv("");
  EXPECT_EQ(e.IisMajor, 6);
  EXPECT_EQ(e.IisInstallDir, "/opt/tavrin/bin");
  EXPECT_EQ(e.IisLogDir, "");
}

TEST(IisEnv, WindowsFolderWithoutTrailingSlash) {
  // The variable is saved and put back at the end, or unset again if it was empty, so later tests
  // see the environment as it was.
  const QByteArray saved = qgetenv("SystemRoot");
  qunsetenv("SystemRoot");
  EXPECT_EQ(conv::windowsFolder(), "");
  qputenv("SystemRoot", "/srv/win/");
  // One trailing slash is dropped: "/srv/win/" gives "/srv/win". An unset variable gives an empty
  // folder.
  EXPECT_EQ(conv::windowsFolder(), "/srv/win");
  if (saved.isEmpty()) qunsetenv("SystemRoot"); else qputenv("SystemRoot", saved);
}

// probeNow runs the given program and reads a decimal number from the first line it prints. Digits
// stop at the second dot ("4.02.0622" gives 4.02), and words before the number are passed over
// ("convlog 6.0 (...)" gives 6). An empty line or a line without a number gives 0.
TEST(Verchk, LeadingDecimalNumberOfTheFirstLine) {
  TestEnv env;
  const struct {
    const char* line;
    double want;
  } cases[] = {{"5.0.2195.1", 5}, {"4.02.0622", 4.02}, {"convlog 6.0 (Tavrin 1.0.0)", 6}, {"", 0}, {"no version", 0}};
  int i = 0;
  for (const auto& c : cases) {
    // Each case needs its own folder (bin0, bin1, ...) because writeFakeConvlog writes a program
    // named convlog into the folder it is given.
    const QString exe = writeFakeConvlog(env.path(QString("bin%1").arg(i++)), c.line);
    EXPECT_DOUBLE_EQ(probeNow(exe), c.want) << c.line;
  }
  // A program that does not exist also reads as 0, not as an error.
  EXPECT_EQ(probeNow(env.path("missing/convlog")), 0);
  // versionNumberText writes no trailing zeros: 5 becomes "5" and 4.02 stays "4.02".
  EXPECT_EQ(conv::versionNumberText(4.02), "4.02");
  EXPECT_EQ(conv::versionNumberText(5), "5");
}

TEST(Verchk, AProgramThatDoesNotAnswerReadsAsZero) {
  TestEnv env;
  // The fake program is made to delay its answer, while the probe is given a limit of 200. The
  // probe gives up first and reports 0.
  const QString exe = writeFakeConvlog(env.path("slow"), "5.0", 3);
  EXPECT_EQ(probeNow(exe, 200), 0);
}

// A known convlog version decides on its own: 4 gives kind 0 even on server 6, while 4.02 on
// server 3 and 5 with no server give kind 1. Only version 0 falls back to the server major, where
// 4 gives 1 and 3 gives 0.
TEST(Environment, KindFollowsVersionThenServer) {
  EXPECT_EQ(conv::convKindFor(0, 4), 1);  // no version: by the server
  EXPECT_EQ(conv::convKindFor(0, 3), 0);
  EXPECT_EQ(conv::convKindFor(4.02, 3), 1);
  EXPECT_EQ(conv::convKindFor(4, 6), 0);
  EXPECT_EQ(conv::convKindFor(5, 0), 1);
}

TEST(Environment, TheThreeWarningsAndReady) {
  TestEnv env;
  writeFakeConvlog(env.path("inetsrv"), "4.02.0622");
  QDir().mkpath(env.path("tavrin"));

  // The braces hold the server major, install folder and log folder. The second argument is the
  // user's own log folder and the third is the folder searched for convlog. This first call lacks
  // only the install folder.
  conv::EnvCheck c = conv::checkEnvironment({5, "", env.path("logs")}, "", env.path("inetsrv"));
  EXPECT_FALSE(c.ready);
  EXPECT_TRUE(c.warning.startsWith("このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。\r\n"));

  c = conv::checkEnvironment({5, env.path("inetsrv"), ""}, "", env.path("inetsrv"));
  EXPECT_FALSE(c.ready);
  EXPECT_TRUE(c.warning.startsWith("このPCにはIIS(PWS)のﾛｸﾞ設定がありません。\r\n"));

  // A log folder of the user's own stands in for the server's missing one, which leaves only the
  // missing convlog in the tavrin folder.
  c = conv::checkEnvironment({5, env.path("inetsrv"), ""}, "/own/logs", env.path("tavrin"));
  EXPECT_FALSE(c.ready);
  EXPECT_EQ(c.warning, "このPCには convlog が見つかりません\r\n正しい場所を指定して下さい。");

  // The install folder "x" was never created, yet the check is ready: it does not require that
  // folder to exist, and convlog is found in the third argument.
  c = conv::checkEnvironment({3, env.path("x"), ""}, "/own/logs", env.path("inetsrv"));
  EXPECT_TRUE(c.ready);
  EXPECT_EQ(c.convlogPath, env.path("inetsrv/convlog"));
  // takeVersion stores the probed 4.02 and derives the kind from it and server 3, giving 1 as
  // convKindFor does.
  conv::takeVersion(c, probeNow(c.convlogPath), 3);
  EXPECT_DOUBLE_EQ(c.convlogVersion, 4.02);
  EXPECT_EQ(c.convKind, 1);
  EXPECT_EQ(conv::versionStatusText(3, c.convlogVersion), "ﾊﾞｰｼﾞｮﾝ情報 ： IIS Ver.3 / convlog Ver.4.02");
}

// The server warnings say which registry file was read and how to name another one.
TEST(Environment, ServerWarningsNameTheRegistryFile) {
  TestEnv env;
  const QString file = env.path("machine.ini");
  // Forward slashes and a trailing slash, so the value name follows the key directly in each
  // expected note.
  const QString key = "SYSTEM/CurrentControlSet/Services/W3SVC/Parameters/";
  const QString viaVariable = "\r\n（環境変数 TAVRIN_MACHINE_REGISTRY が指すﾌｧｲﾙです）";
  const struct {
    const char* name;
    std::function<void(MachineRegistry&)> setUp;
    QString warningStart;
    QString note;  // the warning's end
  } cases[] = {
      {"no file", [](MachineRegistry&) {}, "このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。",
       "ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ " + file + " が見つかりません。" + viaVariable},
      {"a folder", [&](MachineRegistry&) { QDir().mkpath(file); }, "このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。",
       "ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ " + file + " を読めません。" + viaVariable},
      {"no install folder", [](MachineRegistry& r) { r.setIis("6", "", "/srv/logs"); },
       "このPCにはIIS(PWS)がｲﾝｽﾄｰﾙされていません。",
       "ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ " + file + " に " + key + "InstallPath がありません。" + viaVariable},
      {"no log folder", [&](MachineRegistry& r) { r.setIis("6", env.path("inetsrv"), ""); },
       "このPCにはIIS(PWS)のﾛｸﾞ設定がありません。",
       "ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ " + file + " に " + key + "LogFileDirectory がありません。" + viaVariable},
  };
  for (const auto& c : cases) {
    // Both a folder and a file left by the previous case are removed, so every case starts with
    // nothing at that path.
    QDir(file).removeRecursively();
    QFile::remove(file);
    MachineRegistry reg(file);
    c.setUp(reg);
    // Every expected note carries viaVariable, so TAVRIN_MACHINE_REGISTRY must name this file
    // during the loop. A folder standing at the path gives the unreadable note rather than the
    // missing one.
    const conv::EnvCheck check = conv::checkEnvironment(conv::readIisEnv(""), "", env.path("inetsrv"));
    EXPECT_FALSE(check.ready) << c.name;
    EXPECT_TRUE(check.warning.startsWith(c.warningStart)) << c.name << ": " << check.warning.toStdString();
    EXPECT_TRUE(check.warning.endsWith("\r\n\r\n" + c.note)) << c.name << ": " << check.warning.toStdString();
  }

  // Without the variable the default file is named, with the way to name another.
  const QByteArray saved = qgetenv("TAVRIN_MACHINE_REGISTRY");
  qunsetenv("TAVRIN_MACHINE_REGISTRY");
  // The variable is unset only around this call and put back right after, so the checks below run
  // with the environment as it was.
  const QString note = conv::machineRegistryNote(conv::iisParametersKey(), "InstallPath");
  // isNull, unlike isEmpty, tells an unset variable from one set to an empty value, so a variable
  // that was set but empty is restored as set.
  if (!saved.isNull()) qputenv("TAVRIN_MACHINE_REGISTRY", saved);
  EXPECT_TRUE(note.startsWith("ﾏｼﾝﾚｼﾞｽﾄﾘﾌｧｲﾙ /etc/xdg/Tavrin/machine-registry.ini ")) << note.toStdString();
  EXPECT_TRUE(note.endsWith("\r\n別のﾌｧｲﾙは環境変数 TAVRIN_MACHINE_REGISTRY で指定できます。")) << note.toStdString();
}

TEST(Environment, StoredConvlogFolderReplacedWhenTheServerHasNone) {
  TestEnv env;
  QDir().mkpath(env.path("inetsrv"));
  conv::ConvSettings s;
  s.exeloctp = 1;
  s.exelocate = "/own/tools";
  // Server 3 keeps the stored "/own/tools" even though its install folder holds no convlog.
  conv::useSystemConvlogWhenMissing(s, {3, env.path("inetsrv"), ""}, "/opt/tavrin");
  EXPECT_EQ(s.exelocate, "/own/tools");  // an old server keeps the stored choice
  // Server 6 with no convlog in its install folder replaces the stored folder with the given
  // system folder and leaves exeloctp at 1.
  conv::useSystemConvlogWhenMissing(s, {6, env.path("inetsrv"), ""}, "/opt/tavrin");
  EXPECT_EQ(s.exeloctp, 1);
  EXPECT_EQ(s.exelocate, "/opt/tavrin");
  // With exeloctp 1, the folder in use is the stored exelocate.
  EXPECT_EQ(conv::convlogDirInUse(s, {6, env.path("inetsrv"), ""}), "/opt/tavrin");

  s.exeloctp = 0;
  writeFakeConvlog(env.path("inetsrv"), "6.0");
  // Once convlog exists in the install folder, the call leaves exeloctp 0 alone and the server's
  // install folder is the one in use.
  conv::useSystemConvlogWhenMissing(s, {6, env.path("inetsrv"), ""}, "/elsewhere");
  EXPECT_EQ(s.exeloctp, 0);
  EXPECT_EQ(conv::convlogDirInUse(s, {6, env.path("inetsrv"), ""}), env.path("inetsrv"));
}

TEST(AutoStart, EntryWrittenAndRemoved) {
  TestEnv env;
  const QString path = conv::autostartPath();
  // The entry path follows the config folder that TestEnv sets up, under its autostart subfolder.
  EXPECT_EQ(path, env.path("config/autostart/Pellimor.desktop"));
  // A program path with a blank is quoted in Exec but written bare in TryExec, as the checks below
  // show.
  conv::SetAutoStart("/opt/My Tools/pellimor");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nExec=\"/opt/My Tools/pellimor\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  // Desktops skip the entry once the program is gone (the package removed).
  EXPECT_TRUE(text.contains("\nTryExec=/opt/My Tools/pellimor\n")) << text.toStdString();
  f.close();
  // ClearAutoStart returns true both when it removes the entry and when none is there.
  EXPECT_TRUE(conv::ClearAutoStart());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(conv::ClearAutoStart());  // nothing there: no complaint
}

// Both ways fail when a folder stands where the entry goes; each says so.
TEST(AutoStart, FailuresAreReported) {
  TestEnv env;
  const QString path = conv::autostartPath();
  // A folder, with something inside it, created at the entry's own path makes both writing and
  // removing fail.
  ASSERT_TRUE(QDir().mkpath(path + "/in the way"));
  QString why;
  EXPECT_FALSE(conv::SetAutoStart("/opt/tavrin/pellimor", &why));
  EXPECT_FALSE(why.isEmpty());
  why.clear();
  EXPECT_FALSE(conv::ClearAutoStart(&why));
  EXPECT_FALSE(why.isEmpty());
  // The first argument false picks the text for a failed removal, and the text names the entry
  // path.
  const QString text = conv::autoStartFailureText(false, why);
  EXPECT_TRUE(text.startsWith("自動起動の設定を削除できませんでした。")) << text.toStdString();
  EXPECT_TRUE(text.contains(path));
}

// TryExec is a plain string (no quotes), with the string escapes; the whole entry passes
// the desktop-entry checker where it is installed.
TEST(AutoStart, TryExecEscapedAndEntryValid) {
  TestEnv env;
  // The path holds a backslash, a blank and a $. TryExec doubles the backslash as string escapes
  // require and leaves the blank and the $ as they are.
  ASSERT_TRUE(conv::SetAutoStart("/opt/a\\b $x/pellimor"));
  QFile f(conv::autostartPath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("\nTryExec=/opt/a\\\\b $x/pellimor\n")) << text.toStdString();
  const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
  // Without the validator the test is skipped once the TryExec check has run, rather than failed.
  if (validate.isEmpty()) GTEST_SKIP() << "desktop-file-validate (desktop-file-utils) missing";
  QProcess p;
  p.start(validate, {conv::autostartPath()});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
}

TEST(AutoStart, ExecQuoting) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/opt/tavrin/pellimor", "/opt/tavrin/pellimor"},
      {"/opt/a b/pellimor", "\"/opt/a b/pellimor\""},
      {"/opt/$x/pellimor", "\"/opt/\\\\$x/pellimor\""},
      {"/opt/a\"b/p", "\"/opt/a\\\\\"b/p\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/100%/p", "/opt/100%%/p"},
  };
  for (const auto& c : cases) EXPECT_EQ(conv::desktopExecArgument(c.in), c.out) << c.in;
}

}  // namespace
