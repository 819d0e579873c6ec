#include "converter/qt_dir_lists.h"

#include "converter/file_kinds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QStyle>

namespace conv {

DirLists::DirLists(QWidget* owner) : QObject(owner) {
  drives = new QComboBox(owner);
  folders = new QListWidget(owner);
  files = new QListWidget(owner);
  folders->setSelectionMode(QAbstractItemView::SingleSelection);
  files->setSelectionMode(QAbstractItemView::NoSelection);
  driveList_ = driveList();
  for (const Drive& d : driveList_) drives->addItem(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon), d.text);
  connect(drives, &QComboBox::activated, this, &DirLists::driveChosen);
  connect(folders, &QListWidget::itemActivated, this, &DirLists::folderActivated);
}

void DirLists::setPath(const QString& folder) { enter(folder); }

void DirLists::enter(const QString& folder) {
  path_ = existingFolderFor(folder, QDir::homePath());
  // The drive list always names the drive that holds the folder, also after a climb
  // out of the home folder to "/".
  const int d = driveIndexOf(driveList_, path_);
  if (d >= 0) drives->setCurrentIndex(d);
  fillFolders();
  fillFiles();
  emit pathChanged(path_);
}

void DirLists::setFilePattern(const QString& pattern) {
  pattern_ = pattern;
  fillFiles();
}

void DirLists::refresh() {
  const QString highlighted = folders->currentItem() ? folders->currentItem()->data(Qt::UserRole).toString() : QString();
  // The folder itself may have gone; then its nearest ancestor that is still there.
  const QString now = existingFolderFor(path_, QDir::homePath());
  if (now != path_) return enter(now);
  fillFolders();
  fillFiles();
  for (int i = 0; i < folders->count(); ++i)
    if (folders->item(i)->data(Qt::UserRole).toString() == highlighted) folders->setCurrentRow(i);
}

void DirLists::highlightFolder(const QString& name) {
  const QString target = (path_ == QStringLiteral("/") ? QString() : path_) + u'/' + name;
  for (int i = 0; i < folders->count(); ++i)
    if (folders->item(i)->data(Qt::UserRole).toString() == target) {
      folders->setCurrentRow(i);
      folders->scrollToItem(folders->item(i));
    }
}

QStringList DirLists::selectedFiles() const {
  QStringList names;
  for (int i = 0; i < files->count(); ++i)
    if (files->item(i)->isSelected()) names << files->item(i)->text();
  return names;
}

void DirLists::fillFolders() {
  QStyle* style = QApplication::style();
  const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
  folders->clear();
  for (const FolderEntry& e : folderEntries(path_)) {
    auto* item = new QListWidgetItem(e.open ? open : closed, QString(e.depth * 2, u' ') + e.name, folders);
    item->setData(Qt::UserRole, e.path);
    item->setToolTip(e.path);
  }
  const int current = currentEntryIndex(path_);
  folders->setCurrentRow(current);
  folders->scrollToItem(folders->item(current), QAbstractItemView::PositionAtTop);
}

void DirLists::fillFiles() {
  files->clear();
  if (!path_.isEmpty()) files->addItems(matchingFiles(path_, pattern_));
}

void DirLists::driveChosen(int index) {
  if (index < 0 || index >= driveList_.size()) return;
  enter(driveList_[index].root);
}

void DirLists::folderActivated(QListWidgetItem* item) {
  if (item) enter(item->data(Qt::UserRole).toString());
}

}  // namespace conv
