#pragma once
// The analyzer's preferences as kept in the settings store: one reader for the main
// window's start-up and for tavrin-cli, so both see the same values under the same keys.

struct Preferences;
class SettingsStore;

// Every preference of `store` as stored (a folder gains a trailing "/"); keys that are
// missing or not numbers read as their declared defaults. Folders are not checked here:
// the main window replaces those it cannot write (LoadMainSettings).
Preferences ReadPreferences(const SettingsStore& store);
