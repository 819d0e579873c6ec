#pragma once
// A prompter for tests: answers from a queue of expected questions and records every
// question asked. A question that was not expected, or that differs from what was
// expected, is reported through the failure handler (tests route it to the test
// framework) and answered as a refusal.

#include "platform/ui/prompter.h"

#include <deque>
#include <functional>

namespace ui {

class ScriptedPrompter : public Prompter {
 public:
  enum class Kind { Message, Input, OpenFiles, SaveFile, Printer, Color, Font };

  struct Asked {
    Kind kind;
    QString title;
    QString text;  // message text, input prompt or dialog's initial path
    int style = 0;
    QString defaultText;
    FileDialogRequest dialog;
    RunFailure failure;  // the run-time error report's parts; empty for other questions
  };

  using FailureHandler = std::function<void(const QString&)>;

  explicit ScriptedPrompter(FailureHandler onFailure);
  ~ScriptedPrompter() override;  // reports answers that were never asked for

  // Expectations, consumed in order. An empty title matches any title.
  ScriptedPrompter& expectMessage(const QString& title, int answer, int style = -1);
  ScriptedPrompter& expectInput(const QString& title, std::optional<QString> answer);
  ScriptedPrompter& expectOpenFiles(FileDialogResult answer);
  ScriptedPrompter& expectSaveFile(FileDialogResult answer);
  // The printer dialog: `setup` stands for the user's choices (a printer, a file to print
  // to); `accept` false cancels.
  ScriptedPrompter& expectPrinter(bool accept, std::function<void(QPrinter&)> setup = {});
  // The colour and font dialogs: `choose` sees the preset and stands for the user's
  // choice; `accept` false cancels, leaving the preset as it was.
  ScriptedPrompter& expectColor(bool accept, std::function<void(QColor&)> choose = {});
  ScriptedPrompter& expectFont(bool accept, std::function<void(QFont&)> choose = {});

  const QList<Asked>& asked() const { return asked_; }
  bool allAnswered() const { return expected_.empty(); }
  // Forget what is still queued (for a test that ends the program half-way on purpose).
  void clearExpectations() { expected_.clear(); }

  int message(const QString& title, const QString& text, int style) override;
  // Answered like the message box it stands for (style 32), and recorded with its parts.
  int runError(const QString& title, const RunFailure& failure) override;
  std::optional<QString> input(const QString& title, const QString& prompt,
                               const QString& defaultText) override;
  FileDialogResult openFiles(const FileDialogRequest& request) override;
  FileDialogResult saveFile(const FileDialogRequest& request) override;
  bool choosePrinter(QPrinter& printer) override;
  bool chooseColor(QColor& color) override;
  bool chooseFont(QFont& font) override;

 private:
  struct Expected {
    Kind kind;
    QString title;
    int style = -1;
    int button = 0;
    std::optional<QString> text;
    FileDialogResult files;
    std::function<void(QPrinter&)> printerSetup;
    std::function<void(QColor&)> colorChoice;
    std::function<void(QFont&)> fontChoice;
  };
  bool take(Kind kind, const QString& title, int style, Expected& out);

  FailureHandler onFailure_;
  std::deque<Expected> expected_;
  QList<Asked> asked_;
};

}  // namespace ui
