#include "analyzer/browse/url_history.h"

#include "common/settings_store.h"

bool CmbChk(QStringList& history, const QString& entry) {
  for (const QString& h : history)
    if (h.compare(entry, Qt::CaseInsensitive) == 0) return false;
  while (history.size() >= kUrlHistorySize) history.removeLast();
  history.prepend(entry);
  return true;
}

QStringList ReadUrlHistory(const SettingsStore& store, const QString& section) {
  QStringList h;
  for (int i = 0; i < kUrlHistorySize; ++i) {
    const QString v = store.text(section, QStringLiteral("URL") + QString::number(i));
    if (!v.isEmpty()) h << v;
  }
  return h;
}

void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history) {
  // Keys past the list are cleared so an entry read back is never a stale one.
  for (int i = 0; i < kUrlHistorySize; ++i)
    store.write(section, QStringLiteral("URL") + QString::number(i),
                i < history.size() ? history[i] : QString());
}
