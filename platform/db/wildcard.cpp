#include "platform/db/wildcard.h"

namespace db {

namespace {
QChar fold(QChar c) { return c.toCaseFolded(); }
}  // namespace

WildcardPattern::WildcardPattern(const QString& p, Syntax syntax) {
  const bool like = syntax == Syntax::Like;
  if (p == QStringLiteral("*.*")) {
    elems_.push_back({Kind::Any, {}, false, {}});
    return;
  }
  for (int i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    if (c == u'*') {
      if (elems_.isEmpty() || elems_.last().kind != Kind::Any) elems_.push_back({Kind::Any, {}, false, {}});
    } else if (c == u'?') {
      elems_.push_back({Kind::One, {}, false, {}});
    } else if (like && c == u'#') {
      elems_.push_back({Kind::Digit, {}, false, {}});
    } else if (like && c == u'[' && p.indexOf(u']', i + 1) > i) {
      const int close = p.indexOf(u']', i + 1);
      Elem e{Kind::Set, {}, false, {}};
      int j = i + 1;
      if (j < close && p[j] == u'!' && close > j + 1) {
        e.negate = true;
        ++j;
      }
      for (; j < close; ++j) {
        if (j + 2 < close && p[j + 1] == u'-') {
          e.ranges.push_back({fold(p[j]), fold(p[j + 2])});
          j += 2;
        } else {
          e.ranges.push_back({fold(p[j]), fold(p[j])});
        }
      }
      // "[]" matches nothing at all and takes no character: leave it out.
      if (!e.ranges.isEmpty()) elems_.push_back(e);
      i = close;
    } else {
      elems_.push_back({Kind::Literal, fold(c), false, {}});
    }
  }
}

bool WildcardPattern::matchOne(const Elem& e, QChar c) const {
  switch (e.kind) {
    case Kind::Literal: return e.ch == c;
    case Kind::One: return true;
    case Kind::Digit: return c.unicode() >= '0' && c.unicode() <= '9';
    case Kind::Set: {
      bool in = false;
      for (const auto& [lo, hi] : e.ranges) in = in || (c >= lo && c <= hi);
      return in != e.negate;
    }
    case Kind::Any: break;
  }
  return false;
}

bool WildcardPattern::matches(const QString& text) const {
  const int n = text.size(), m = elems_.size();
  int p = 0, t = 0, starP = -1, starT = -1;
  while (t < n) {
    if (p < m && elems_[p].kind == Kind::Any) {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < m && matchOne(elems_[p], fold(text[t]))) {
      ++p;
      ++t;
      continue;
    }
    if (starP < 0) return false;
    p = starP + 1;
    t = ++starT;
  }
  while (p < m && elems_[p].kind == Kind::Any) ++p;
  return p == m;
}

}  // namespace db
