#include "analyzer/store/import_run.h"
#include "analyzer/store/log_store.h"
#include "analyzer/store/stored_db.h"
#include "store_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>

// Characters that mean something in a file URI or a query ("#", "?", "%"), blanks, both
// quotes and control characters (a line break, a tab) in folder and file names: opening,
// merging and saving all find the file.
TEST(OddPaths, OpenMergeAndSaveWithUriAndQuoteCharacters) {
  const char* const names[] = {"a#b", "what?", "100%25 %", "with  blanks ", "it's", "say \"hi\"", "line\nbreak", "tab\tstop"};
  for (const char* raw : names) {
    SCOPED_TRACE(raw);
    TestEnv env;
    const QString name = QString::fromUtf8(raw);
    const QString folder = env.dir() + name + u'/';
    ASSERT_TRUE(QDir().mkpath(folder));

    // Import a log from the folder and save it there under the odd name.
    Session s = fixture::session(env);
    fixture::Observer o;
    const QString log = env.writeFile(name + "/" + name + ".log",
                                      fixture::line("1.1.1.1", "3/20/01", "1:00:00", "/a") +
                                          fixture::line("1.1.1.2", "3/20/01", "2:00:00", "/b"));
    ASSERT_EQ(GetLogText(s, {log}, o).end, RunEnd::Completed);
    s.dataState = 1;
    s.curDbPath = s.workDbPath();
    const QString first = folder + name + ".mdb";
    ASSERT_EQ(SaveDbAs(s, first).kind, SaveOutcome::Saved);
    const QString second = folder + name + " 2.mdb";
    ASSERT_EQ(SaveDbAs(s, second).kind, SaveOutcome::Saved);
    EXPECT_EQ(fixture::rows(first).size(), 2);

    // Open one in place.
    Session t = fixture::session(env);
    t.cmdFiles = {first};
    OpenOutcome out = MdbOpenRun(t, o);
    ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
    EXPECT_EQ(t.recordCount, 2);
    EXPECT_EQ(chkMdbType(first), 1);

    // Merge both.
    t.cmdFiles = {first, second};
    out = MdbOpenRun(t, o);
    ASSERT_EQ(out.kind, OpenOutcome::Opened) << out.description.toStdString();
    EXPECT_EQ(t.recordCount, 4);
    EXPECT_EQ(fixture::rows(t.workDbPath()), fixture::rows(first) + fixture::rows(second));
    EXPECT_TRUE(env.prompter().asked().isEmpty());
  }
}
