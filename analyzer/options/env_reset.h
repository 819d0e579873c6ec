#pragma once
// Throwing away the analyzer's stored settings so that the next start begins afresh.

#include <QStringList>

class SettingsStore;

// The sections deleted, in order. The list window's URL history ("TargetURL0"), the
// import's URL filter ("NotExt") and its time zone ("Import") are kept, and so is the
// converter's own store.
const QStringList& ResetSections();

// What the question adds under its own text: the settings that the reset keeps, so that
// nobody expects the import to read every line again afterwards.
QString ResetSurvivorsText();

// Asks "環境設定初期化"; on OK deletes the sections and writes the store out, and returns
// true: the caller then ends the program at once, without its exit steps. Cancel changes
// nothing and returns false; so does a store that cannot be written, after saying so
// (the program goes on rather than end as if the reset had happened).
bool ResetEnvironment(SettingsStore& store);
