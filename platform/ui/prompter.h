#pragma once
// The one seam through which the program asks the user anything modal: message boxes,
// the input box, and the file, printer, colour and font dialogs. The program installs
// the Qt implementation at start-up; tests install a scripted one.

#include "platform/ui/run_failure.h"

#include <QString>
#include <QStringList>
#include <optional>

class QColor;
class QFont;
class QPrinter;

namespace ui {

// Buttons as numbered by the message box routine.
enum Button { ButtonOk = 1, ButtonCancel = 2, ButtonAbort = 3, ButtonRetry = 4,
              ButtonIgnore = 5, ButtonYes = 6, ButtonNo = 7 };

enum class MsgIcon { None, Stop, Question, Warning, Information };

// The message box styles the program asks for. The code's tens digit picks the icon (1
// stop, 2 question, 3 warning, 4 information), its ones digit the buttons.
enum MsgBox : int {
  MsgOk = 0,
  MsgStopOk = 10,
  MsgAskOk = 20,
  MsgAskOkCancel = 21,
  MsgAskYesNoCancel = 23,
  MsgAskYesNo = 24,
  MsgWarnOk = 30,
  MsgWarnOkCancel = 31,
  MsgWarnAbortRetryIgnore = 32,
  MsgInfoOk = 40,
};

// What a style code asks for: the tens digit picks the icon, the ones digit the buttons.
struct MsgStyle {
  MsgIcon icon = MsgIcon::None;
  QList<int> buttons;  // Button values, in the order they are shown
};
MsgStyle decodeStyle(int style);

// A file dialog. `filter` uses the "description|pattern|description|pattern" form;
// `filterIndex` is 1-based. `initialPath` is a folder plus a name or pattern.
struct FileDialogRequest {
  QString title;
  QString filter;
  int filterIndex = 1;
  QString initialPath;
  bool multiSelect = false;
};

struct FileDialogResult {
  bool cancelled = true;
  QStringList paths;    // full paths in the order the dialog returned them
  int filterIndex = 1;  // 1-based position of the filter in use when the dialog closed
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Modal message box; returns the pressed Button.
  virtual int message(const QString& title, const QString& text, int style) = 0;
  // The run-time error report of a failed step (Abort, Retry, Ignore); returns the pressed
  // Button. It is a message box of style MsgWarnAbortRetryIgnore that shows failure.text(); a prompter that
  // answers by itself can look at the failure's parts instead of its text.
  virtual int runError(const QString& title, const RunFailure& failure);
  // Input box; nullopt when cancelled.
  virtual std::optional<QString> input(const QString& title, const QString& prompt,
                                       const QString& defaultText) = 0;
  virtual FileDialogResult openFiles(const FileDialogRequest& request) = 0;
  virtual FileDialogResult saveFile(const FileDialogRequest& request) = 0;
  // The printer dialog: the chosen printer and its settings go into `printer`; false
  // when cancelled. Refused unless a prompter shows it.
  virtual bool choosePrinter(QPrinter& printer);
  // The colour dialog, opened on `color`; the chosen colour goes back into it. False when
  // cancelled. Refused unless a prompter shows it.
  virtual bool chooseColor(QColor& color);
  // The font dialog, likewise on `font`.
  virtual bool chooseFont(QFont& font);
};

// The installed prompter. Without one, every question is refused (Cancel / nullopt),
// so a batch run can never block on a dialog.
Prompter& prompter();
// Installs `p` (not owned) and returns the one it replaces.
Prompter* installPrompter(Prompter* p);

}  // namespace ui
