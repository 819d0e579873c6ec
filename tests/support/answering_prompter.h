#pragma once
// A prompter for runs whose questions cannot be scripted ahead (a write failing at an
// unknown point): it answers every error report the same way, every other question
// with Yes where offered (else the first button), and records each as "title|text".

#include "platform/ui/scripted_prompter.h"

#include <QStringList>

class AnsweringPrompter : public ui::ScriptedPrompter {
 public:
  explicit AnsweringPrompter(int onError) : ScriptedPrompter([](const QString&) {}), onError_(onError) {}

  int message(const QString& title, const QString& text, int style) override {
    seen << title + u'|' + text;
    const QList<int> buttons = ui::decodeStyle(style).buttons;
    if (buttons.contains(onError_)) return onError_;
    if (buttons.contains(ui::ButtonYes)) return ui::ButtonYes;
    return buttons.isEmpty() ? ui::ButtonOk : buttons.first();
  }
  int runError(const QString& title, const RunFailure& failure) override {
    return message(title, failure.text(), 32);
  }

  QStringList seen;

 private:
  int onError_;
};

// Installs a prompter for the current scope.
class PrompterScope {
 public:
  explicit PrompterScope(ui::Prompter* p) : previous_(ui::installPrompter(p)) {}
  ~PrompterScope() { ui::installPrompter(previous_); }

 private:
  ui::Prompter* previous_;
};
