#pragma once
// The converter's ten settings, kept in the section "Settings" of the store
// "Tavrin Convert".

#include <QString>
#include <QTime>
#include <memory>
#include <optional>
#include <vector>

class SettingsStore;
struct SettingDef;

namespace conv {

struct ConvSettings {
  int convtyp = -1;       // conversion type, -1 none
  int logloctp = 0;       // 0 the server's log folder, 1 one's own
  QString loglocate;      // no trailing "/"
  int convloctp = 0;      // 0 "convlog" below the log folder, 1 one's own
  QString convlocate;     // no trailing "/"
  int convtimtp = 0;      // 0 no automatic run, 1 daily
  QTime convtime{3, 0};   // time of the daily run
  int exeloctp = 0;       // 0 the server's installation folder, 1 one's own
  QString exelocate;      // folder of convlog, no trailing "/"
  int starttp = 0;        // 1 start at log-in
};

const std::vector<SettingDef>& converterSettingKeys();
// The converter's store, opened afresh (it follows $XDG_CONFIG_HOME as it is now).
std::unique_ptr<SettingsStore> openConverterStore();

ConvSettings readConvSettings(const SettingsStore& store);
// Writes the ten keys in their fixed order; false when the file could not be written.
bool writeConvSettings(SettingsStore& store, const ConvSettings& s);

// A time of day as typed: "H:mm" or "H:mm:ss"; nullopt for anything else (25:00, 300).
std::optional<QTime> readTimeText(const QString& text);
// The stored form of a time of day (3:00:00) and the run-time box's form (3:00).
QString timeText(const QTime& t);
QString shortTimeText(const QTime& t);

}  // namespace conv
