#pragma once
// The prompter that shows real dialogs: message boxes, the input box and the file,
// printer, colour and font dialogs of Qt Widgets.

#include "platform/ui/prompter.h"

class QWidget;

namespace ui {

class QtPrompter : public Prompter {
 public:
  int message(const QString& title, const QString& text, int style) override;
  std::optional<QString> input(const QString& title, const QString& prompt,
                               const QString& defaultText) override;
  FileDialogResult openFiles(const FileDialogRequest& request) override;
  FileDialogResult saveFile(const FileDialogRequest& request) override;
  bool choosePrinter(QPrinter& printer) override;
  bool chooseColor(QColor& color) override;
  bool chooseFont(QFont& font) override;
};

// "desc|pattern|desc|pattern" → the name filters of a file dialog ("desc (pattern)").
// Patterns separated by ";" become blanks, as file dialogs list them.
QStringList dialogNameFilters(const QString& filter);

// A file size as the file dialogs list it: whole units, such as "12 KB".
QString wholeSizeText(qint64 bytes);
// The kind column of the file dialogs: "ファイル フォルダー", or "LOG ファイル" by extension.
QString fileKindText(bool folder, const QString& suffix);

}  // namespace ui
