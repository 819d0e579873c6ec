#pragma once
// A combo box that shows a pattern history: its entries, and showing a changed history
// without losing the text being typed.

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

}  // namespace ui
