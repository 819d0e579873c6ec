#include "platform/db/wildcard.h"

#include <gtest/gtest.h>

namespace {

using Syntax = db::WildcardPattern::Syntax;

// One rule for every caller: the dialect's Like, the converter's file kinds and convlog's
// file arguments. Where the two syntaxes agree, a case runs through both.
TEST(Wildcard, OneRuleForEveryCaller) {
  struct Case {
    const char* pattern;
    const char* text;
    bool like;      // the dialect's Like
    bool fileName;  // file kinds and convlog
  };
  const Case cases[] = {
      // "*.*" is every text, with or without a dot
      {"*.*", "readme", true, true},
      {"*.*", "ex051231.log", true, true},
      {"*.*", "", true, true},
      {"*.*", "/index", true, true},
      // only the whole pattern: elsewhere "." is a dot
      {"ex*.*", "ex051231", false, false},
      {"ex*.*", "ex051231.log", true, true},
      {"*.log", "readme", false, false},
      {"*.", "readme", false, false},
      // * and ? alike in both
      {"in*.log", "IN051231.LOG", true, true},
      {"in*.log", "in051231.log.dns", false, false},
      {"in??????.log", "in0512.log", false, false},
      {"?.b", "a.b", true, true},
      {"?.b", "ab.b", false, false},
      {"a*b*c", "aXbYbZc", true, true},
      {"a*b", "ab.", false, false},
      {"*", "", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"ﾃｽﾄ*", "ﾃｽﾄ.htm", true, true},
      // # and [...] are wildcards of Like only; in a file name they stand for themselves
      {"x[1].log", "x1.log", true, false},
      {"x[1].log", "x[1].log", false, true},
      {"log#*.txt", "log1.txt", true, false},
      {"log#*.txt", "log#1.txt", false, true},
      {"[!a-c]x", "dx", true, false},
  };
  for (const Case& c : cases) {
    const QString pattern = QString::fromUtf8(c.pattern), text = QString::fromUtf8(c.text);
    EXPECT_EQ(db::WildcardPattern(pattern).matches(text), c.like) << "Like " << c.pattern << " ~ " << c.text;
    EXPECT_EQ(db::WildcardPattern(pattern, Syntax::FileName).matches(text), c.fileName)
        << "file " << c.pattern << " ~ " << c.text;
    EXPECT_EQ(db::fileNameMatches(pattern, text), c.fileName) << c.pattern << " ~ " << c.text;
  }
}

}  // namespace
