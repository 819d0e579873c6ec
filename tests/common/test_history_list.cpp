/*
 * Checks HistoryList, the rules for a recent-entries list: a settings section, a key prefix, a
 * maximum size and whether case matters when spotting a twin. add edits a list in place and
 * reports whether it changed; write and read move a list to and from numbered keys in the shared
 * analyzer SettingsStore.
 */
#include "common/history_list.h"

#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(HistoryList, AddKeepsNewestFirstWithinSizeAndNoTwins) {
  const struct {
    const char* name;
    QStringList before;
    const char* entry;
    int size;
    Qt::CaseSensitivity sameCase;
    bool changed;
    QStringList after;
  } cases[] = {
      {"into an empty list", {}, "/a", 3, Qt::CaseInsensitive, true, {"/a"}},
      {"newest goes first", {"/a", "/b"}, "/c", 3, Qt::CaseInsensitive, true, {"/c", "/a", "/b"}},
      {"a full list loses its oldest", {"/a", "/b", "/c"}, "/d", 3, Qt::CaseInsensitive, true, {"/d", "/a", "/b"}},
      {"a twin stays where it is", {"/a", "/b", "/c"}, "/c", 3, Qt::CaseInsensitive, false, {"/a", "/b", "/c"}},
      {"case is ignored where asked", {"/a", "/B"}, "/b", 3, Qt::CaseInsensitive, false, {"/a", "/B"}},
      {"case counts where asked", {"/a", "/B"}, "/b", 3, Qt::CaseSensitive, true, {"/b", "/a", "/B"}},
      {"a list over size is cut to make room", {"/a", "/b", "/c", "/d"}, "/e", 3, Qt::CaseInsensitive, true,
       {"/e", "/a", "/b"}},
      {"spaces count", {"/a"}, " /a", 3, Qt::CaseInsensitive, true, {" /a", "/a"}},
  };
  // The rules object is const: add changes only the list passed to it, so one object can serve any
  // number of lists.
  for (const auto& c : cases) {
    const HistoryList rules{QStringLiteral("S"), QStringLiteral("K"), c.size, c.sameCase};
    QStringList h = c.before;
    // Per the cases, a new entry goes in front and the list is cut to size, so the oldest entries
    // drop off. An entry that already exists, compared with or without case as configured, leaves
    // the list untouched and returns false. Leading blanks make an entry different.
    EXPECT_EQ(rules.add(h, QString::fromUtf8(c.entry)), c.changed) << c.name;
    EXPECT_EQ(h, c.after) << c.name;
  }
}

TEST(HistoryList, ReadsAndWritesItsOwnNumberedKeys) {
  TestEnv env;
  SettingsStore& store = SettingsStore::analyzer();
  // The section and key prefix differ per list, so two lists in one store never touch each other's
  // keys.
  const HistoryList urls{QStringLiteral("TargetURL3"), QStringLiteral("URL"), 10, Qt::CaseInsensitive};
  const HistoryList names{QStringLiteral("CSVList"), QStringLiteral("List"), 10, Qt::CaseInsensitive};

  urls.write(store, {QStringLiteral("/a*"), QStringLiteral("/b*")});
  names.write(store, {QStringLiteral("x.csv")});
  // Keys are the prefix plus a number counted from 0 in list order, so the second URL lands in
  // URL1.
  EXPECT_EQ(store.text(QStringLiteral("TargetURL3"), QStringLiteral("URL1")), QStringLiteral("/b*"));
  EXPECT_EQ(store.text(QStringLiteral("CSVList"), QStringLiteral("List0")), QStringLiteral("x.csv"));
  EXPECT_EQ(urls.read(store), (QStringList{QStringLiteral("/a*"), QStringLiteral("/b*")}));
  EXPECT_EQ(names.read(store), QStringList{QStringLiteral("x.csv")});

  // A shorter list clears the keys past it: nothing stale reads back.
  urls.write(store, {QStringLiteral("/only")});
  EXPECT_EQ(urls.read(store), QStringList{QStringLiteral("/only")});
  EXPECT_EQ(store.text(QStringLiteral("TargetURL3"), QStringLiteral("URL1")), QString());

  // A gap in the stored keys is passed over; keys past the size are never read.
  store.write(QStringLiteral("TargetURL3"), QStringLiteral("URL5"), QStringLiteral("/later"));
  // With size 10 the keys run URL0 to URL9, so URL10 is never read, while URL5 is picked up after
  // the gap.
  store.write(QStringLiteral("TargetURL3"), QStringLiteral("URL10"), QStringLiteral("/beyond"));
  EXPECT_EQ(urls.read(store), (QStringList{QStringLiteral("/only"), QStringLiteral("/later")}));
}
