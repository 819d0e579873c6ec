#include "analyzer/options/display_options.h"

#include "analyzer/browse/list_grid.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"

QString StandardPrivatePattern() { return QStringLiteral("192.168.*"); }

QString StandardPrivateRow0(bool ticked, const QString& row0) {
  const bool holds = row0.contains(StandardPrivatePattern());
  if (ticked && !holds) return StandardPrivatePattern();
  if (!ticked && holds) return QString();
  return row0;
}

DisplayOptionsForm OpenDisplayOptions(const Preferences& prefs) {
  DisplayOptionsForm f;
  const auto flags = BuildFieldFlags(prefs.ryakuField);
  for (int i = 0; i < kLogColumnCount; ++i) f.columns[i] = flags[i] == 1;
  for (int row = 0; row < kPrivatePatternRows; ++row) {
    f.patterns[row] = prefs.privatePatterns[row];
    // Ticking the box reacts only when it was clear, just as a click would.
    if (!f.standardPrivate && f.patterns[row].contains(StandardPrivatePattern())) {
      f.standardPrivate = true;
      f.patterns[0] = StandardPrivateRow0(true, f.patterns[0]);
    }
  }
  f.openAtStart = prefs.openFlg == 1;
  return f;
}

QString FieldItemList(const std::array<bool, kLogColumnCount>& columns) {
  QStringList names;
  for (int i = 0; i < kLogColumnCount; ++i)
    if (columns[i]) names << LogColumnNames()[i];
  if (names.isEmpty()) {
    for (const SettingDef& d : analyzerSettingKeys())
      if (qstrcmp(d.section, "FieldItem") == 0 && qstrcmp(d.key, "RyakuField") == 0) return QString::fromUtf8(d.value);
  }
  return names.join(QStringLiteral(", "));
}

bool SaveDisplayOptions(const DisplayOptionsForm& form, SettingsStore& store, Preferences& prefs,
                        std::array<int, kLogColumnCount>& fieldFlags) {
  prefs.ryakuField = FieldItemList(form.columns);
  store.write(QStringLiteral("FieldItem"), QStringLiteral("RyakuField"), prefs.ryakuField);
  fieldFlags = BuildFieldFlags(prefs.ryakuField);
  for (int row = 0; row < kPrivatePatternRows; ++row) {
    prefs.privatePatterns[row] = form.patterns[row].trimmed();
    store.write(QStringLiteral("PrivateIP"), QStringLiteral("IP") + QString::number(row), prefs.privatePatterns[row]);
  }
  prefs.openFlg = form.openAtStart ? 1 : 0;
  store.write(QStringLiteral("Settings"), QStringLiteral("OpenFlg"), qint64(prefs.openFlg));
  return store.sync();
}
