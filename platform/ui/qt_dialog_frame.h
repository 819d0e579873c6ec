#pragma once
// The title-bar buttons of the program's dialogs.

#include <Qt>

namespace ui {

// A fixed dialog: a title, and a close box unless the window offers its own way out
// (such as "中止"); never minimize or maximize buttons.
inline Qt::WindowFlags fixedDialogFlags(bool closeBox = true) {
  Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
  if (closeBox) f |= Qt::WindowCloseButtonHint;
  return f;
}

}  // namespace ui
