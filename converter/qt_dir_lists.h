#pragma once
// The drive list, the folder list and the file list that the manual conversion window
// and the folder picker share. The window lays the three lists out; this keeps them in
// step: a change of drive moves the folder list to it, a change of folder shows that
// folder's files.

#include "converter/dir_tree.h"

#include <QObject>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace conv {

class DirLists : public QObject {
  Q_OBJECT
 public:
  // The three lists are made as children of `owner`.
  explicit DirLists(QWidget* owner);

  QComboBox* drives = nullptr;
  QListWidget* folders = nullptr;
  QListWidget* files = nullptr;

  // The folder of the folder list (the one entered, not merely highlighted).
  QString path() const { return path_; }
  // Enters `folder` (its nearest existing ancestor when it is not there) and points the
  // drive list at the drive that holds it.
  void setPath(const QString& folder);
  // The files shown match `pattern` ("" or "*.*": every file).
  void setFilePattern(const QString& pattern);
  // Reads the current folder's subfolders and files again.
  void refresh();
  // Highlights the subfolder `name` of the current folder, if listed.
  void highlightFolder(const QString& name);
  // The names of the selected files, in list order.
  QStringList selectedFiles() const;

 signals:
  void pathChanged(const QString& path);

 private:
  void enter(const QString& folder);
  void fillFolders();
  void fillFiles();
  void driveChosen(int index);
  void folderActivated(QListWidgetItem* item);

  QList<Drive> driveList_;
  QString path_;
  QString pattern_;
};

}  // namespace conv
