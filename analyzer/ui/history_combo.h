#pragma once
// A combo box that shows a pattern history (newest first, at most ten, no two equal
// ignoring case): its entries, and recording a new one without losing the typed text.

#include "analyzer/browse/url_history.h"

#include <QComboBox>
#include <QStringList>

namespace ui {

inline QStringList comboHistory(const QComboBox& box) {
  QStringList h;
  for (int i = 0; i < box.count(); ++i) h << box.itemText(i);
  return h;
}

inline void recordInComboHistory(QComboBox& box, const QString& entry) {
  QStringList h = comboHistory(box);
  if (!CmbChk(h, entry)) return;
  const QString text = box.currentText();
  box.clear();
  box.addItems(h);
  box.setCurrentIndex(-1);
  box.setEditText(text);
}

}  // namespace ui
