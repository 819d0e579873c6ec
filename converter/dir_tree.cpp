#include "converter/dir_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace conv {
namespace {

bool contains(const QString& root, const QString& path) {
  if (root == QStringLiteral("/")) return path.startsWith(u'/');
  return path == root || path.startsWith(root + u'/');
}

QString volumeText(const QStorageInfo& v) {
  QString label = v.name();
  if (label.isEmpty()) label = QFileInfo(QString::fromLocal8Bit(v.device())).fileName();
  if (label.isEmpty()) label = QString::fromLatin1(v.fileSystemType());
  return label.isEmpty() ? v.rootPath() : v.rootPath() + QStringLiteral("  [") + label + u']';
}

}  // namespace

QString cleanFolder(const QString& path) {
  QString p = QDir::cleanPath(path);
  if (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
  return p;
}

QList<Drive> driveList() {
  QList<Drive> drives;
  const QString home = cleanFolder(QDir::homePath());
  drives << Drive{home, home + QStringLiteral("  [ﾎｰﾑ]")};
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady() || !QFileInfo(v.rootPath()).isDir()) continue;
    const QString root = cleanFolder(v.rootPath());
    bool known = false;
    for (const Drive& d : drives) known = known || d.root == root;
    if (!known) drives << Drive{root, volumeText(v)};
  }
  return drives;
}

int driveIndexOf(const QList<Drive>& drives, const QString& path) {
  const QString p = cleanFolder(path);
  int best = -1;
  for (int i = 0; i < drives.size(); ++i)
    if (contains(drives[i].root, p) && (best < 0 || drives[i].root.size() > drives[best].root.size())) best = i;
  return best;
}

QString existingFolderFor(const QString& path, const QString& fallback) {
  if (path.isEmpty() || QDir::isRelativePath(path)) return cleanFolder(fallback);
  QString p = cleanFolder(path);
  while (!QFileInfo(p).isDir() && p != QStringLiteral("/")) p = cleanFolder(p + QStringLiteral("/.."));
  return p;
}

QStringList subfolders(const QString& folder) {
  return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QList<FolderEntry> folderEntries(const QString& folder) {
  const QString f = cleanFolder(folder);
  QList<FolderEntry> entries;
  entries << FolderEntry{QStringLiteral("/"), QStringLiteral("/"), 0, true};
  QString path;
  for (const QString& part : f.split(u'/', Qt::SkipEmptyParts)) {
    path += u'/' + part;
    entries << FolderEntry{path, part, int(entries.size()), true};
  }
  const int depth = int(entries.size());
  const QString base = f == QStringLiteral("/") ? QString() : f;
  for (const QString& name : subfolders(f)) entries << FolderEntry{base + u'/' + name, name, depth, false};
  return entries;
}

int currentEntryIndex(const QString& folder) {
  return int(cleanFolder(folder).split(u'/', Qt::SkipEmptyParts).size());
}

}  // namespace conv
