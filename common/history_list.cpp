#include "common/history_list.h"

#include "common/settings_store.h"

namespace {
QString key(const HistoryList& h, int i) { return h.keyPrefix + QString::number(i); }
}  // namespace

bool HistoryList::add(QStringList& history, const QString& entry) const {
  for (const QString& h : history)
    if (h.compare(entry, sameCase) == 0) return false;
  while (!history.isEmpty() && history.size() >= size) history.removeLast();
  history.prepend(entry);
  return true;
}

QStringList HistoryList::read(const SettingsStore& store) const {
  QStringList h;
  for (int i = 0; i < size; ++i) {
    const QString v = store.text(section, key(*this, i));
    if (!v.isEmpty()) h << v;
  }
  return h;
}

void HistoryList::write(SettingsStore& store, const QStringList& history) const {
  // Keys past the list are cleared, so a shorter list never reads back stale entries.
  for (int i = 0; i < size; ++i) store.write(section, key(*this, i), i < history.size() ? history[i] : QString());
}
