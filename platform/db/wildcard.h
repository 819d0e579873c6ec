#pragma once
// The one wildcard matcher of both programs and convlog: the query dialect's Like, the
// converter's file kinds and convlog's file arguments all match through it.
//
// Like syntax: * any run, ? one character, # one digit, [abc] [a-z] one of a set, [!abc]
// one character not in it; a "[" without its "]" stands for itself.
// File-name syntax: only * and ? are wildcards; "#" and "[" are ordinary characters of a
// name.
// In both, letter case is ignored, and the pattern "*.*" takes every text, with or
// without a dot, as file patterns always have: stored settings and command lines use it
// for "all files".

#include <QString>
#include <QVector>
#include <utility>

namespace db {

class WildcardPattern {
 public:
  enum class Syntax { Like, FileName };
  explicit WildcardPattern(const QString& pattern, Syntax syntax = Syntax::Like);
  bool matches(const QString& text) const;

 private:
  enum class Kind { Literal, One, Any, Digit, Set };
  struct Elem {
    Kind kind;
    QChar ch;                                  // Literal, folded
    bool negate = false;                       // Set
    QVector<std::pair<QChar, QChar>> ranges;   // Set, folded
  };
  bool matchOne(const Elem& e, QChar folded) const;
  QVector<Elem> elems_;
};

// A file name against a pattern of the file-name syntax.
inline bool fileNameMatches(const QString& pattern, const QString& name) {
  return WildcardPattern(pattern, WildcardPattern::Syntax::FileName).matches(name);
}

}  // namespace db
