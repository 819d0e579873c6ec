#include "converter/conv_settings.h"

#include "common/settings_store.h"

#include <QRegularExpression>

namespace conv {
namespace {

const QString kSection = QStringLiteral("Settings");

}  // namespace

const std::vector<SettingDef>& converterSettingKeys() {
  static const std::vector<SettingDef> keys = {
      {"Settings", "convtyp", "-1"},   {"Settings", "logloctp", "0"},  {"Settings", "loglocate", ""},
      {"Settings", "convloctp", "0"},  {"Settings", "convlocate", ""}, {"Settings", "convtimtp", "0"},
      {"Settings", "convtime", "3:00"}, {"Settings", "exeloctp", "0"},  {"Settings", "exelocate", ""},
      {"Settings", "starttp", "0"},
  };
  return keys;
}

std::unique_ptr<SettingsStore> openConverterStore() {
  return std::make_unique<SettingsStore>(QStringLiteral("Tavrin Convert"), converterSettingKeys());
}

ConvSettings readConvSettings(const SettingsStore& store) {
  ConvSettings s;
  const auto num = [&](const char* key) { return int(store.number(kSection, QLatin1String(key))); };
  const auto txt = [&](const char* key) { return store.text(kSection, QLatin1String(key)); };
  s.convtyp = num("convtyp");
  s.logloctp = num("logloctp");
  s.loglocate = txt("loglocate");
  s.convloctp = num("convloctp");
  s.convlocate = txt("convlocate");
  s.convtimtp = num("convtimtp");
  // A time that does not read as one falls back to the default, as the box would.
  s.convtime = readTimeText(txt("convtime")).value_or(QTime(3, 0));
  s.exeloctp = num("exeloctp");
  s.exelocate = txt("exelocate");
  s.starttp = num("starttp");
  return s;
}

bool writeConvSettings(SettingsStore& store, const ConvSettings& s) {
  store.write(kSection, QStringLiteral("convtyp"), s.convtyp);
  store.write(kSection, QStringLiteral("logloctp"), s.logloctp);
  store.write(kSection, QStringLiteral("loglocate"), s.loglocate);
  store.write(kSection, QStringLiteral("convloctp"), s.convloctp);
  store.write(kSection, QStringLiteral("convlocate"), s.convlocate);
  store.write(kSection, QStringLiteral("convtimtp"), s.convtimtp);
  store.write(kSection, QStringLiteral("convtime"), timeText(s.convtime));
  store.write(kSection, QStringLiteral("exeloctp"), s.exeloctp);
  store.write(kSection, QStringLiteral("exelocate"), s.exelocate);
  store.write(kSection, QStringLiteral("starttp"), s.starttp);
  return store.sync();
}

std::optional<QTime> readTimeText(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*$"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), s);
  if (!t.isValid()) return std::nullopt;
  return t;
}

QString timeText(const QTime& t) { return t.toString(QStringLiteral("H:mm:ss")); }
QString shortTimeText(const QTime& t) { return t.toString(QStringLiteral("H:mm")); }

}  // namespace conv
