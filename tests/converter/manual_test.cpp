/*
 * Unit tests for the manual-conversion helpers: the file kinds with their patterns and list texts,
 * case-insensitive name matching and folder listing, the list of paths a manual run works on, the
 * folder tree shown as ancestors then subfolders, which drive a path belongs to, and making a new
 * folder one level deep. Most tests drive a helper with a table of cases, and the folder tests
 * build real files under a TestEnv temporary folder.
 */
#include "converter/conv_types.h"
#include "converter/dir_tree.h"
#include "converter/file_kinds.h"
#include "converter/manual_work.h"
#include "converter/new_folder.h"

#include "common/run_errors.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// File kinds 0 to 4 map to the patterns in order; 5 and -1 fall outside and give an empty pattern.
TEST(FileKinds, PatternsOfTheKindTexts) {
  const QStringList texts = conv::fileKindTexts();
  ASSERT_EQ(texts.size(), conv::kFileKindCount);
  const QStringList patterns{"in*.log", "nc*.log", "ex*.log", "*.log", "*.*"};
  // Each list text shows its pattern in brackets at its end.
  for (int i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(conv::kindPattern(i), patterns[i]) << i;
    EXPECT_TRUE(texts[i].endsWith(u'(' + patterns[i] + u')')) << i;
  }
  EXPECT_EQ(texts[1], "NASC形式 (nc*.log)");
  EXPECT_EQ(conv::kindPattern(5), "");
  EXPECT_EQ(conv::kindPattern(-1), "");
}

// Expected preselection for each kind and type; a type of -1, or KindIis3 with type 6, gives -1.
TEST(FileKinds, TypesPreselectTheirFiles) {
  struct Case { int kind, type, files; };
  const Case cases[] = {
      {conv::KindIis4, 0, 0}, {conv::KindIis4, 1, 1}, {conv::KindIis4, 3, 0}, {conv::KindIis4, 4, 2},
      {conv::KindIis4, 5, 2}, {conv::KindIis4, 6, 2}, {conv::KindIis3, 1, 1}, {conv::KindIis3, 5, 0},
      {conv::KindIis4, -1, -1}, {conv::KindIis3, 6, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(conv::preselectedFileKind(c.kind, c.type), c.files) << c.kind << "/" << c.type;
}

// Matching covers the whole name and ignores case, '?' stands for one character, brackets are
// taken literally so "x[1].log" matches only itself, "*.*" also matches a name without a dot, and
// an empty pattern matches anything.
TEST(FileKinds, NamesMatchIgnoringCase) {
  struct Case { const char* name; const char* pattern; bool match; };
  const Case cases[] = {
      {"IN051231.LOG", "in*.log", true},  {"in051231.log", "IN*.LOG", true}, {"ex051231.log", "in*.log", false},
      {"in051231.log.dns", "in*.log", false}, {"readme", "*.*", true},       {"a.b", "?.b", true},
      {"ab.b", "?.b", false},             {"x[1].log", "x[1].log", true},    {"x1.log", "x[1].log", false},
      {"anything", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(conv::nameMatches(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileKinds, FilesOfAFolder) {
  TestEnv env;
  for (const char* name : {"logs/IN051231.LOG", "logs/in051230.log", "logs/ex051231.log", "logs/.in051229.log",
                           "logs/readme", "logs/in_folder.log/inner.log"})
    env.writeFile(name, "x");
  const QString logs = env.path("logs");
  // Results are sorted ignoring case; the dot-file and the folder named like a log are left out,
  // so only plain visible files are listed.
  EXPECT_EQ(conv::matchingFiles(logs, "in*.log"), (QStringList{"in051230.log", "IN051231.LOG"}));
  EXPECT_EQ(conv::matchingFiles(logs, "*.*"), (QStringList{"ex051231.log", "in051230.log", "IN051231.LOG", "readme"}));
  EXPECT_TRUE(conv::matchingFiles(env.path("missing"), "*.*").isEmpty());

  // A folder without rights lists nothing (root reads it anyway).
  const QString closed = env.path("closed");
  env.writeFile("closed/in1.log", "x");
  // All rights are removed so the folder cannot be read; the checks are skipped for root, which
  // reads it anyway, and owner rights are given back at the end.
  QFile::setPermissions(closed, QFileDevice::Permissions());
  if (::geteuid() != 0) {
    EXPECT_TRUE(conv::matchingFiles(closed, "*.*").isEmpty());
    EXPECT_TRUE(conv::subfolders(closed).isEmpty());
  }
  QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Each case gives folder, all-files flag, kind and selection, with the expected paths or refusal
// text.
TEST(ManualWork, WorkListOfARun) {
  struct Case {
    const char* folder;
    bool all;
    int kind;
    QStringList selected;
    QStringList paths;
    const char* refusal;
  };
  const Case cases[] = {
      {"/srv/Logs", true, 2, {}, {"/srv/Logs/ex*.log"}, ""},
      {"/", true, 2, {}, {"/ex*.log"}, ""},  // no doubled "/" in the root
      {"/srv/Logs/", true, 3, {"a"}, {"/srv/Logs/*.log"}, ""},
      {"/srv/Logs", true, 4, {"a"}, {}, "全ﾌｧｲﾙでは処理はできません"},
      {"/srv/Logs", false, 4, {"IN1.log", "b", "in3.log"}, {"/srv/Logs/IN1.log", "/srv/Logs/b", "/srv/Logs/in3.log"}, ""},
      {"/", false, 0, {"in1.log"}, {"/in1.log"}, ""},
      {"/srv/Logs", false, 0, {}, {}, "ﾌｧｲﾙが選択されていません"},
  };
  for (const Case& c : cases) {
    // With all set, the result is one path of folder plus pattern, joined by a single slash even
    // when the folder ends in a slash or is the root; kind 4 with all is refused; otherwise each
    // selected name is joined to the folder in the given order, and an empty selection is refused.
    const conv::WorkList w = conv::manualWorkList(c.folder, c.all, c.kind, c.selected);
    EXPECT_EQ(w.paths, c.paths) << c.folder << " " << c.kind;
    EXPECT_EQ(w.refusal, QString::fromUtf8(c.refusal)) << c.folder << " " << c.kind;
  }
}

TEST(DirTree, FolderListIsAncestorsThenSubfolders) {
  TestEnv env;
  for (const char* name : {"top/Logs/W3SVC1/x", "top/Logs/alpha/x", "top/Logs/.hidden/x", "top/Logs/file.log"})
    env.writeFile(name, "x");
  const QString logs = env.path("top/Logs");
  // The folder is passed with a trailing slash here and without it to currentEntryIndex, and both
  // must agree.
  const QList<conv::FolderEntry> e = conv::folderEntries(logs + "/");
  const int here = conv::currentEntryIndex(logs);
  // Ancestors from "/" down to Logs take here + 1 entries, plus the two visible subfolders;
  // .hidden and file.log are not listed.
  ASSERT_EQ(e.size(), here + 3);
  EXPECT_EQ(e[0].path, "/");
  EXPECT_EQ(e[here].path, logs);
  EXPECT_EQ(e[here].name, "Logs");
  EXPECT_EQ(e[here - 1].path, env.path("top"));
  // Every ancestor entry is open and its depth equals its index, so "/" is depth 0.
  for (int i = 0; i <= here; ++i) EXPECT_TRUE(e[i].open && e[i].depth == i) << i;
  EXPECT_EQ(e[here + 1].path, logs + "/alpha");  // sorted ignoring case, hidden left out
  EXPECT_EQ(e[here + 2].path, logs + "/W3SVC1");
  EXPECT_FALSE(e[here + 2].open);
  EXPECT_EQ(e[here + 2].depth, here + 1);

  const QList<conv::FolderEntry> root = conv::folderEntries("/");
  EXPECT_EQ(conv::currentEntryIndex("/"), 0);
  ASSERT_GT(root.size(), 1);
  // The root's children start with one slash, not "//".
  EXPECT_TRUE(root[1].path.startsWith("/") && !root[1].path.startsWith("//"));
  EXPECT_EQ(root[1].depth, 1);

  // A folder that is not there opens at its nearest ancestor that is.
  EXPECT_EQ(conv::existingFolderFor(logs + "/gone/deeper", "/x"), logs);
  EXPECT_EQ(conv::existingFolderFor("", "/x/"), "/x");
  EXPECT_EQ(conv::existingFolderFor("relative/path", "/x"), "/x");
}

// A drive matches when its root equals the path or is followed by a slash in it; "/home/user2" and
// "/mnt/usbx" fall back to "/", and "/mnt/usb" wins over "/" even though "/" is listed before it.
TEST(DirTree, TheDriveOfAPath) {
  const QList<conv::Drive> drives{{"/home/u", "home"}, {"/", "root"}, {"/mnt/usb", "usb"}};
  struct Case { const char* path; int drive; };
  const Case cases[] = {{"/home/u/logs", 0}, {"/home/u", 0}, {"/home/user2", 1}, {"/mnt/usb/x/", 2},
                        {"/mnt/usbx", 1},   {"/", 1}};
  for (const Case& c : cases) EXPECT_EQ(conv::driveIndexOf(drives, c.path), c.drive) << c.path;
  // No matching root gives -1.
  EXPECT_EQ(conv::driveIndexOf({{"/home/u", "home"}}, "/etc"), -1);

  const QList<conv::Drive> real = conv::driveList();
  ASSERT_FALSE(real.isEmpty());
  // The real list starts with the cleaned home folder and has a drive covering "/".
  EXPECT_EQ(real[0].root, conv::cleanFolder(QDir::homePath()));
  EXPECT_GE(conv::driveIndexOf(real, "/"), 0);
}

TEST(NewFolder, OneLevelInsideTheCurrentFolder) {
  TestEnv env;
  const QString here = env.path("here");
  ASSERT_TRUE(QDir().mkpath(here));
  // Names with a slash, "." and ".." are refused; names that only start with dots are allowed.
  for (const char* bad : {"a/b", "../up", "..", ".", "/abs"}) EXPECT_FALSE(conv::newFolderNameRefusal(bad).isEmpty()) << bad;
  for (const char* good : {"new", "My Logs", "..dots", "a.b"}) EXPECT_TRUE(conv::newFolderNameRefusal(good).isEmpty()) << good;

  // An empty optional means the folder was made.
  EXPECT_FALSE(conv::createFolder(here, "My Logs"));
  EXPECT_TRUE(QFileInfo(here + "/My Logs").isDir());
  // Making it again fails with CannotCreate, and the reason shows the full path with a single
  // slash even though the folder was passed with a trailing one.
  const std::optional<RunFailure> again = conv::createFolder(here + "/", "My Logs");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code, run_error::CannotCreate);
  EXPECT_TRUE(again->reason.contains(here + "/My Logs")) << again->reason.toStdString();
  // A missing parent makes this fail, since only the last level is created.
  EXPECT_TRUE(conv::createFolder(here, "missing/deeper"));  // one level only
}

}  // namespace
