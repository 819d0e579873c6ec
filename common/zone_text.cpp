#include "common/zone_text.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>

QString ZoneOffsetText(int minutesEastOfUtc) {
  const int a = std::abs(minutesEastOfUtc);
  return QString(minutesEastOfUtc > 0 ? u'+' : u'-') +
         QStringLiteral("%1%2").arg(a / 60, 2, 10, QChar(u'0')).arg(a % 60, 2, 10, QChar(u'0'));
}

QString MachineZoneText() {
  return ZoneOffsetText(QTimeZone::systemTimeZone().standardTimeOffset(QDateTime::currentDateTimeUtc()) / 60);
}
