/*
 * Gives every window section a HistoryList with "URL" keys, ten entries and comparison that
 * ignores case; each function builds a fresh list and delegates to it.
 */
#include "analyzer/browse/url_history.h"

HistoryList UrlHistory(const QString& section) {
  return {section, QStringLiteral("URL"), kUrlHistorySize, Qt::CaseInsensitive};
}

bool CmbChk(QStringList& history, const QString& entry) { return UrlHistory(QString()).add(history, entry); }

QStringList ReadUrlHistory(const SettingsStore& store, const QString& section) {
  return UrlHistory(section).read(store);
}

void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history) {
  UrlHistory(section).write(store, history);
}
