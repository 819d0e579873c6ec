#pragma once
// Pieces any engine's result sets share: stored values turned into the values callers
// get, their order, and the fields a text reader asks for.

#include "platform/db/engine.h"

namespace db::detail {

// The field type a stored value suggests (for computed columns).
FieldType typeFromValue(const QVariant& raw);
// What value() hands out: date-times as QDateTime (a bare date as QDate).
QVariant toValue(const QVariant& raw, FieldType type);
// Orders stored values as SQLite does: null, numbers, text, blobs.
int compareRaw(const QVariant& a, const QVariant& b);
// `fields` checked against the set's fields; empty gives every field in order.
QList<int> checkedFields(const RecordSet& rs, const QList<int>& fields);

}  // namespace db::detail
