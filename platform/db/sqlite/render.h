#pragma once
// Tokens of the dialect written out as SQLite text; shared by the statement translation
// and the cross tab planner.

#include "platform/db/dialect_syntax.h"
#include "platform/db/sqlite/translate.h"

namespace db::dialect::to_sqlite {

// A string literal.
QString sqlString(const QString& v);
// A quoted name.
QString quoteName(const QString& name);
// Tokens [begin, end) in SQLite: functions, Like, names, dates and & translated.
QString render(const QVector<syntax::Tok>& t, int begin, int end);
// TRANSFORM ... PIVOT, the tokens [0, end) starting at TRANSFORM.
Translation crossTab(const QVector<syntax::Tok>& t, int end);

}  // namespace db::dialect::to_sqlite
