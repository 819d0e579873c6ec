#pragma once
// The prompter of the batch command line: nobody is there to answer, so every question
// is written to standard error and answered the way a script wants it: No to "stop the
// whole run?", Ignore to a failed step (skip the row or file), OK otherwise. When the
// same failure (the same reason and code, wherever it happened) comes back row after row
// (a full disk, say), skipping cannot help: after kMaxSameFailures in a row the run is
// given up instead.

#include "platform/ui/prompter.h"

namespace cli {

class BatchPrompter : public ui::Prompter {
 public:
  int message(const QString& title, const QString& text, int style) override;
  int runError(const QString& title, const RunFailure& failure) override;
  std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
  ui::FileDialogResult openFiles(const ui::FileDialogRequest&) override { return {}; }
  ui::FileDialogResult saveFile(const ui::FileDialogRequest&) override { return {}; }

  static constexpr int kMaxSameFailures = 100;

  int skipped() const { return skipped_; }  // steps answered Ignore
  int refused() const { return refused_; }  // questions answered No
  bool gaveUp() const { return gaveUp_; }

 private:
  int skipped_ = 0;
  int refused_ = 0;
  RunFailure last_;
  int sameFailure_ = 0;
  bool gaveUp_ = false;
};

// Installs a BatchPrompter for the lifetime of the object.
class BatchPrompterScope {
 public:
  BatchPrompterScope() : previous_(ui::installPrompter(&prompter_)) {}
  ~BatchPrompterScope() { ui::installPrompter(previous_); }
  BatchPrompter& prompter() { return prompter_; }

 private:
  BatchPrompter prompter_;
  ui::Prompter* previous_;
};

}  // namespace cli
