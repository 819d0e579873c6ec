#pragma once
// A history of typed entries kept in the settings: newest first, at most `size`, no two
// equal under `sameCase`, stored as `<keyPrefix>0` .. `<keyPrefix><size-1>` of `section`.

#include <QString>
#include <QStringList>

class SettingsStore;

struct HistoryList {
  QString section;
  QString keyPrefix;
  int size = 10;
  Qt::CaseSensitivity sameCase = Qt::CaseInsensitive;

  // Puts `entry` first unless it is there already; the oldest make room. True when it changed.
  bool add(QStringList& history, const QString& entry) const;
  // The stored entries in order; empty keys are passed over.
  QStringList read(const SettingsStore& store) const;
  // Writes every key of the list, clearing those past `history`.
  void write(SettingsStore& store, const QStringList& history) const;
};
