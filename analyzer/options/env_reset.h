#pragma once
// Throwing away the analyzer's stored settings so that the next start begins afresh.

#include <QStringList>

class SettingsStore;

// The sections deleted, in order. The list window's URL history ("TargetURL0") and the
// import's URL filter ("NotExt") are kept.
const QStringList& ResetSections();

// Asks "環境設定初期化"; on OK deletes the sections and writes the store out, and returns
// true: the caller then ends the program at once, without its exit steps. Cancel changes
// nothing and returns false.
bool ResetEnvironment(SettingsStore& store);
