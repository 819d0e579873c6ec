#pragma once
// File look-ups that report search failures the way the rest of the program expects.

#include <QString>
#include <functional>

// Whether a directory search for `path` (the name may hold * and ?, matched ignoring
// letter case) finds a file. Empty path: false. A folder that is missing or cannot be
// read, or a bad name, is reported in a "ﾌｧｲﾙ確認ｴﾗｰ" box and gives false; an
// unexpected failure is reported and ends the program at once.
bool FileExists(const QString& path);

// The name part of the first file matching `path`, "" when none (or on a reported
// failure, as FileExists).
QString FindFirstMatch(const QString& path);

// Whether a file can be created in `folder` (which ends in "/"): creates, closes and
// deletes folder + "dmy.dmy". Shows nothing.
bool CanWriteDir(const QString& folder);

// How the program ends after an unexpected failure; tests replace it.
void setFatalExitHandler(std::function<void(int)> handler);
