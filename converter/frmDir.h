#pragma once
// The folder picker: a drive, a folder, the folder's files for orientation, and the
// creation of a new folder inside the current one.

#include <QDialog>
#include <array>

class QPushButton;

namespace conv {

class DirLists;

class frmDir : public QDialog {
  Q_OBJECT
 public:
  // Opens at `startDir` (its nearest existing ancestor when it is not there).
  explicit frmDir(const QString& startDir, QWidget* parent = nullptr);

  std::array<QPushButton*, 3> Cmd{};  // OK, ｷｬﾝｾﾙ, ﾃﾞｨﾚｸﾄﾘ作成
  DirLists* lists() const { return lists_; }
  // The folder of the folder list.
  QString folder() const;

 private:
  void makeFolder();

  DirLists* lists_ = nullptr;
};

// Opens the folder picker modal at `pickedDir` ("" → ownDir); returns the chosen folder,
// or `pickedDir` unchanged when cancelled.
QString PickDir(QWidget* parent, const QString& pickedDir, const QString& ownDir);

}  // namespace conv
