#pragma once
// The rules of the display options window: what it shows when it opens, how the
// standard private address box changes row 0, and what "OK" keeps.

#include "analyzer/browse/browse_state.h"

#include <QString>
#include <array>

struct Preferences;
class SettingsStore;

constexpr int kPrivatePatternRows = 7;

// The pattern that "標準ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ" stands for.
QString StandardPrivatePattern();

// What the window's controls hold.
struct DisplayOptionsForm {
  std::array<bool, kLogColumnCount> columns{};  // ticked column names, in table order
  std::array<QString, kPrivatePatternRows> patterns;
  bool standardPrivate = false;  // "標準ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ"
  bool openAtStart = false;      // "起動時、Logﾌｧｲﾙ選択画面を表示する。"
};

// Row 0 after "標準ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ" changed to `ticked`: ticking puts the standard pattern
// in place of a row without it, clearing empties a row that holds it.
QString StandardPrivateRow0(bool ticked, const QString& row0);

// The controls as the window opens on the preferences in memory. Any row holding the
// standard pattern ticks the standard box, which then claims row 0.
DisplayOptionsForm OpenDisplayOptions(const Preferences& prefs);

// The field item list of the ticked names, joined by ", "; the default list when none
// is ticked.
QString FieldItemList(const std::array<bool, kLogColumnCount>& columns);

// "OK": the field item list, the rows without surrounding blanks and the start-up flag
// go into the preferences and the store, and the field flags are rebuilt from the new
// list. The store is written out; returns whether that succeeded.
bool SaveDisplayOptions(const DisplayOptionsForm& form, SettingsStore& store, Preferences& prefs,
                        std::array<int, kLogColumnCount>& fieldFlags);
