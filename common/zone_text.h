#pragma once
// The zone text of the converter's command lines and of convlog's NCSA lines: the
// standard-time offset from UTC as a sign and four digits, daylight saving left out.

#include <QString>

// "+0900" nine hours east of UTC, "+0530", "-0500" five hours west. UTC itself is
// "-0000": the converter has always passed it so, and convlog writes the same.
QString ZoneOffsetText(int minutesEastOfUtc);

// The zone text of this machine's time zone.
QString MachineZoneText();
