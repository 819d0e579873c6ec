#pragma once
// What the list window's grid shows of WWW: which columns "選択情報のみ" keeps, and how
// the navigation keys scroll it.

#include "analyzer/browse/browse_state.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The column names of WWW, in table order.
const QStringList& LogColumnNames();
// 1 for each column named in the field item list.
std::array<int, kLogColumnCount> BuildFieldFlags(const QString& fieldItemList);
// Whether `column` is shown; the access-error view always shows "ｻｰﾋﾞｽ状態".
bool ColumnShown(bool selectedOnly, const std::array<int, kLogColumnCount>& flags, int kind,
                 int column);

// Rows to scroll for a navigation key (Page Up/Down, Up, Down; 0 for Left/Right);
// nullopt for any other key, which the grid handles itself.
std::optional<int> GridKeyScroll(int key, int rowsInView);

// The width of the last shown column: its own width, or all the width the other columns
// leave free in the grid when that is more.
int FilledLastWidth(int own, int othersWidth, int gridWidth);
