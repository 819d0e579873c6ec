#pragma once
// Starting the converter when the user logs in: an XDG autostart entry.

#include <QString>

namespace conv {

// $XDG_CONFIG_HOME/autostart/Pellimor.desktop (default ~/.config/...).
QString autostartPath();

// A program path as one argument of a desktop entry's Exec line: quoted when it holds a
// character the Exec rules reserve, with the escapes those rules and the entry's own
// string rules ask for.
QString desktopExecArgument(const QString& program);

// Writes the entry that starts `program`, or deletes it (no entry is no failure). False
// when the file could not be written or removed, with the reason in `why`.
bool SetAutoStart(const QString& program, QString* why = nullptr);
bool ClearAutoStart(QString* why = nullptr);

// The message for a failure of either, naming the entry's file.
QString autoStartFailureText(bool writing, const QString& why);

}  // namespace conv
