#pragma once
// The wildcard patterns of the query dialect's Like: * any run, ? one character,
// # one digit, [abc] [a-z] one of a set, [!abc] one character not in it. Letter case
// is ignored. A "[" without its "]" stands for itself.

#include <QString>
#include <QVector>
#include <utility>

namespace db {

class WildcardPattern {
 public:
  explicit WildcardPattern(const QString& pattern);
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

}  // namespace db
