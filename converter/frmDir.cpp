/*
 * Builds the folder picker around a DirLists of drives, folders and files, with OK, cancel and
 * create-folder buttons, and opens it at the start folder. folder() reads the lists' current path.
 * PickDir runs the dialog modally and keeps the caller's folder on cancel. makeFolder asks for a
 * name, checks it, creates the folder inside the current path, and then refreshes the lists and
 * marks the new name.
 */
#include "converter/frmDir.h"

#include "common/show_msg.h"
#include "converter/new_folder.h"
#include "converter/qt_dir_lists.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_dialog_frame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace conv {

frmDir::frmDir(const QString& startDir, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ指定"));

  lists_ = new DirLists(this);
  auto* driveLabel = new QLabel(QStringLiteral("ﾄﾞﾗｲﾌﾞ選択(&D)"), this);
  // The &D mnemonic of the label moves focus to the drive list.
  driveLabel->setBuddy(lists_->drives);
  auto* folderLabel = new QLabel(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ選択(&R)"), this);
  folderLabel->setBuddy(lists_->folders);
  auto* fileLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ一覧(参照)"), this);
  lists_->folders->setMinimumSize(240, 200);
  lists_->files->setMinimumSize(200, 200);
  // The file list is only for looking, so Tab and clicks give it no focus.
  lists_->files->setFocusPolicy(Qt::NoFocus);
  Cmd[0] = new QPushButton(QStringLiteral("OK"), this);
  Cmd[1] = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  Cmd[2] = new QPushButton(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ作成"), this);
  // No button becomes the default when it gains focus, so Return pressed in a list is not taken as
  // a click.
  for (QPushButton* b : Cmd) b->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(driveLabel, 0, 0);
  grid->addWidget(lists_->drives, 1, 0, 1, 2);
  grid->addWidget(folderLabel, 2, 0);
  grid->addWidget(fileLabel, 2, 1);
  grid->addWidget(lists_->folders, 3, 0);
  grid->addWidget(lists_->files, 3, 1);
  grid->setColumnStretch(0, 3);
  grid->setColumnStretch(1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Cmd[2]);
  buttons->addStretch(1);
  buttons->addWidget(Cmd[0]);
  buttons->addWidget(Cmd[1]);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The dialog takes exactly its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlags(ui::fixedDialogFlags());

  connect(Cmd[0], &QPushButton::clicked, this, &frmDir::accept);
  connect(Cmd[1], &QPushButton::clicked, this, &frmDir::reject);
  connect(Cmd[2], &QPushButton::clicked, this, &frmDir::makeFolder);

  lists_->setPath(startDir);
  lists_->folders->setFocus();
}

QString frmDir::folder() const { return lists_->path(); }

void frmDir::makeFolder() {
  const std::optional<QString> name = ui::prompter().input(
      QStringLiteral("ﾃﾞｨﾚｸﾄﾘ作成"), QStringLiteral("新たに作成するﾃﾞｨﾚｸﾄﾘ名を入力"), QString());
  // A cancelled prompt (nullopt) and an empty name both end here without a message.
  if (!name || name->isEmpty()) return;
  const QString refusal = newFolderNameRefusal(*name);
  if (!refusal.isEmpty()) {
    ShowMsg(QStringLiteral("ﾃﾞｨﾚｸﾄﾘ作成"), refusal, ui::MsgWarnOk);
    return;
  }
  // A failure is reported, but the lists are refreshed either way.
  if (const std::optional<RunFailure> failure = conv::createFolder(lists_->path(), *name)) RunErrReport(*failure);
  lists_->refresh();
  // This runs after refresh, so the new folder's row exists when it is marked.
  lists_->highlightFolder(*name);
}

QString PickDir(QWidget* parent, const QString& pickedDir, const QString& ownDir) {
  // With pickedDir "" and ownDir "/opt/app", the dialog opens at /opt/app, and a cancel returns
  // "".
  frmDir picker(pickedDir.isEmpty() ? ownDir : pickedDir, parent);
  return picker.exec() == QDialog::Accepted ? picker.folder() : pickedDir;
}

}  // namespace conv
