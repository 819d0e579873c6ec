#pragma once
// The push buttons of the program's windows.

#include <QString>

class QPushButton;
class QWidget;

namespace ui {

// A button with its tip that never takes Enter by becoming the default on focus: Enter
// in the window's boxes stays with the boxes.
QPushButton* button(const QString& text, const QString& tip, QWidget* parent);

}  // namespace ui
