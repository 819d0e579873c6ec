#pragma once
// The specified-URL history of the list windows: newest first, at most ten, no two
// equal ignoring case, kept in the settings.

#include <QString>
#include <QStringList>

class SettingsStore;

constexpr int kUrlHistorySize = 10;
bool CmbChk(QStringList& history, const QString& entry);  // true when it changed
QStringList ReadUrlHistory(const SettingsStore& store, const QString& section);
void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history);
