#pragma once
// What the drive and folder lists of the converter's windows show: the drives (the
// home folder, then the mounted volumes) and a folder as its ancestors followed by its
// subfolders.

#include <QList>
#include <QString>
#include <QStringList>

namespace conv {

struct Drive {
  QString root;  // the folder the drive opens at, no trailing "/" except for "/"
  QString text;  // what the drive list shows
};

// The home folder first, then every mounted volume that is ready and is a folder, each
// root once.
QList<Drive> driveList();
// The drive that holds `path`: the one with the longest root that contains it (so a
// folder in the home folder belongs to the home entry); -1 when none does.
int driveIndexOf(const QList<Drive>& drives, const QString& path);

// An absolute, cleaned path without a trailing "/" ("/" stays "/").
QString cleanFolder(const QString& path);
// `path` when it is an existing folder, else its nearest existing ancestor; `fallback`
// when `path` is empty or relative.
QString existingFolderFor(const QString& path, const QString& fallback);

// The visible subfolders of `folder`, sorted by name ignoring case; empty for a folder
// that is missing or cannot be read.
QStringList subfolders(const QString& folder);

struct FolderEntry {
  QString path;   // the folder the entry enters
  QString name;   // what is shown ("/" for the root)
  int depth = 0;  // indentation level
  bool open = false;  // an ancestor or the folder itself (shown as an open folder)
};

// The folder list at `folder`: "/", each folder on the way down to `folder` and
// `folder` itself, then its subfolders one level deeper.
QList<FolderEntry> folderEntries(const QString& folder);
// The index in folderEntries(folder) of `folder` itself.
int currentEntryIndex(const QString& folder);

}  // namespace conv
