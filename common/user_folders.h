#pragma once
// Where files of the user's own go when the user has not chosen a folder.

#include <QString>

// The default folder of saved databases, CSV files and the open and save dialogs, ending
// in "/": the program's folder when it is the user's own (inside the home folder, and
// writable: a build or a copy of one's own), else the documents folder (created when
// missing), else the home folder. An installed program's folder (/usr/bin) belongs to the
// system, even for a user who could write there.
QString UserFilesDir(const QString& appDir);
