#pragma once
// A combo box that shows a pattern history: its entries, and showing a changed history
// without losing the text being typed; and the pattern box of a target selector.

#include <QComboBox>
#include <QStringList>

namespace ui {

inline QStringList comboHistory(const QComboBox& box) {
  QStringList h;
  for (int i = 0; i < box.count(); ++i) h << box.itemText(i);
  return h;
}

inline void showComboHistory(QComboBox& box, const QStringList& history) {
  const QString text = box.currentText();
  box.clear();
  box.addItems(history);
  box.setCurrentIndex(-1);
  box.setEditText(text);
}

// The specified-URL pattern box of a target selector: usable only while "指定URL" is the
// choice, emptied otherwise; `takeFocus` puts the cursor into it when it becomes usable.
inline void showSpecifiedUrlBox(QWidget& label, QComboBox& box, bool specified, bool takeFocus) {
  if (!specified) box.setEditText(QString());
  label.setEnabled(specified);
  box.setEnabled(specified);
  if (specified && takeFocus) box.setFocus();
}

}  // namespace ui
