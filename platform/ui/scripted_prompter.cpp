#include "platform/ui/scripted_prompter.h"

namespace ui {
namespace {
const char* kindName(ScriptedPrompter::Kind k) {
  switch (k) {
    case ScriptedPrompter::Kind::Message: return "message box";
    case ScriptedPrompter::Kind::Input: return "input box";
    case ScriptedPrompter::Kind::OpenFiles: return "open dialog";
    case ScriptedPrompter::Kind::SaveFile: return "save dialog";
    case ScriptedPrompter::Kind::Printer: return "printer dialog";
    case ScriptedPrompter::Kind::Color: return "colour dialog";
    case ScriptedPrompter::Kind::Font: return "font dialog";
  }
  return "?";
}
}  // namespace

ScriptedPrompter::ScriptedPrompter(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

ScriptedPrompter::~ScriptedPrompter() {
  for (const Expected& e : expected_)
    onFailure_(QStringLiteral("expected %1 \"%2\" was never shown").arg(kindName(e.kind), e.title));
}

ScriptedPrompter& ScriptedPrompter::expectMessage(const QString& title, int answer, int style) {
  Expected e{Kind::Message, title, style, answer, std::nullopt, {}, {}, {}, {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectInput(const QString& title, std::optional<QString> answer) {
  Expected e{Kind::Input, title, -1, 0, std::move(answer), {}, {}, {}, {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFiles(FileDialogResult answer) {
  Expected e{Kind::OpenFiles, QString(), -1, 0, std::nullopt, std::move(answer), {}, {}, {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(FileDialogResult answer) {
  Expected e{Kind::SaveFile, QString(), -1, 0, std::nullopt, std::move(answer), {}, {}, {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectPrinter(bool accept, std::function<void(QPrinter&)> setup) {
  Expected e{Kind::Printer, QString(), -1, accept ? ButtonOk : ButtonCancel, std::nullopt, {}, std::move(setup), {}, {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectColor(bool accept, std::function<void(QColor&)> choose) {
  Expected e{Kind::Color, QString(), -1, accept ? ButtonOk : ButtonCancel, std::nullopt, {}, {}, std::move(choose), {}};
  expected_.push_back(e);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectFont(bool accept, std::function<void(QFont&)> choose) {
  Expected e{Kind::Font, QString(), -1, accept ? ButtonOk : ButtonCancel, std::nullopt, {}, {}, {}, std::move(choose)};
  expected_.push_back(e);
  return *this;
}

bool ScriptedPrompter::take(Kind kind, const QString& title, int style, Expected& out) {
  if (expected_.empty()) {
    onFailure_(QStringLiteral("unexpected %1 \"%2\"").arg(kindName(kind), title));
    return false;
  }
  Expected e = expected_.front();
  expected_.pop_front();
  if (e.kind != kind || (!e.title.isEmpty() && e.title != title) || (e.style >= 0 && e.style != style)) {
    onFailure_(QStringLiteral("expected %1 \"%2\" (style %3) but got %4 \"%5\" (style %6)")
                   .arg(kindName(e.kind), e.title).arg(e.style)
                   .arg(kindName(kind), title).arg(style));
    return false;
  }
  out = e;
  return true;
}

int ScriptedPrompter::message(const QString& title, const QString& text, int style) {
  asked_.append({Kind::Message, title, text, style, QString(), {}, {}});
  Expected e;
  if (!take(Kind::Message, title, style, e)) {
    const MsgStyle s = decodeStyle(style);
    return s.buttons.contains(ButtonCancel) ? int(ButtonCancel) : s.buttons.value(0, ButtonOk);
  }
  return e.button;
}

int ScriptedPrompter::runError(const QString& title, const RunFailure& failure) {
  const int answer = message(title, failure.text(), 32);
  asked_.last().failure = failure;
  return answer;
}

std::optional<QString> ScriptedPrompter::input(const QString& title, const QString& prompt,
                                               const QString& defaultText) {
  asked_.append({Kind::Input, title, prompt, 0, defaultText, {}, {}});
  Expected e;
  if (!take(Kind::Input, title, -1, e)) return std::nullopt;
  return e.text;
}

FileDialogResult ScriptedPrompter::openFiles(const FileDialogRequest& request) {
  asked_.append({Kind::OpenFiles, request.title, request.initialPath, 0, QString(), request, {}});
  Expected e;
  if (!take(Kind::OpenFiles, QString(), -1, e)) return {};
  return e.files;
}

FileDialogResult ScriptedPrompter::saveFile(const FileDialogRequest& request) {
  asked_.append({Kind::SaveFile, request.title, request.initialPath, 0, QString(), request, {}});
  Expected e;
  if (!take(Kind::SaveFile, QString(), -1, e)) return {};
  return e.files;
}

bool ScriptedPrompter::choosePrinter(QPrinter& printer) {
  asked_.append({Kind::Printer, QString(), QString(), 0, QString(), {}, {}});
  Expected e;
  if (!take(Kind::Printer, QString(), -1, e)) return false;
  if (e.button != ButtonOk) return false;
  if (e.printerSetup) e.printerSetup(printer);
  return true;
}

bool ScriptedPrompter::chooseColor(QColor& color) {
  asked_.append({Kind::Color, QString(), QString(), 0, QString(), {}, {}});
  Expected e;
  if (!take(Kind::Color, QString(), -1, e) || e.button != ButtonOk) return false;
  if (e.colorChoice) e.colorChoice(color);
  return true;
}

bool ScriptedPrompter::chooseFont(QFont& font) {
  asked_.append({Kind::Font, QString(), QString(), 0, QString(), {}, {}});
  Expected e;
  if (!take(Kind::Font, QString(), -1, e) || e.button != ButtonOk) return false;
  if (e.fontChoice) e.fontChoice(font);
  return true;
}

}  // namespace ui
