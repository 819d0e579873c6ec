#pragma once
// The main window's settings: what its load reads into the session and its unload
// writes back, and where the window opens.

#include <QRect>
#include <QString>

class SettingsStore;
struct Session;

// Window states as stored under "WinState".
enum WinState { WinNormal = 0, WinMinimized = 1, WinMaximized = 2 };

struct MainPlacement {
  enum Kind { Restore, Maximized, Designed };
  Kind kind = Designed;
  QRect twips;  // Restore: left, top, width, height in twips
  bool sizeStored = false;  // the size was saved by an earlier run, not a default
};

// Designed size of the main window, in twips.
constexpr int kDesignedWidthTw = 10410;
constexpr int kDesignedHeightTw = 6105;

// "WinState" 0 or 1 restores the saved rectangle in the normal state, 2 opens maximized,
// anything else keeps the designed placement.
MainPlacement ReadPlacement(const SettingsStore& store);

// Reads the analyzer's preferences into s.prefs (ReadPreferences), then checks the
// three folders: a log or database folder that cannot be written becomes TempDir, a CSV
// folder that cannot be written becomes the folder for the user's own files.
void LoadMainSettings(const SettingsStore& store, Session& s);

// The unload's saving: the window state, the rectangle only in the normal state, then
// the folders, switches and the two address values.
void SaveMainSettings(SettingsStore& store, const Session& s, int winState, const QRect& twips);

// Deletes the work database if it is there. Returns whether none is left.
bool DeleteWorkDb(const Session& s);
