#pragma once
// The specified-URL history of the list and tally windows: newest first, at most ten, no
// two equal ignoring case, kept as URL0..URL9 of the window's own section.

#include "common/history_list.h"

constexpr int kUrlHistorySize = 10;
HistoryList UrlHistory(const QString& section);
bool CmbChk(QStringList& history, const QString& entry);  // true when it changed
QStringList ReadUrlHistory(const SettingsStore& store, const QString& section);
void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history);
