#pragma once
// The conversion types of the two convlog generations, the time-zone text that the older
// one needs, and the command line that runs a conversion.

#include <QString>
#include <QStringList>

namespace conv {

// 0: the IIS3-type convlog, 1: the convlog of IIS 4 and later.
enum { KindIis3 = 0, KindIis4 = 1 };

struct ConvType {
  const char* listText;  // what the type lists show
  const char* options;   // placed after the program path, blanks included; "%Z" is ZoneText
  const char* label;     // the file names it reads and writes
  const char* prefix;    // the daily file's first two letters
  int files;             // the manual window's file kind: 0 in*.log, 1 nc*.log, 2 ex*.log
};

// Number of types of `kind` (6 or 7); 0 for an unknown kind.
int typeCount(int kind);
// Type `type` of `kind`; nullptr outside the table.
const ConvType* convType(int kind, int type);
QStringList typeListTexts(int kind);
// The label of a type, "" for no type (-1) or one outside the table.
QString typeLabel(int kind, int type);
// The daily file's prefix ("IN", "NC" or "EX"); "IN" outside the table.
QString typePrefix(int kind, int type);

// The process-wide zone text, worked out once (MachineZoneText, common/zone_text.h)
// unless set first; tests set it.
const QString& ZoneText();
void setZoneText(const QString& text);

// The options text of a type with the zone text filled in.
QString optionsText(int kind, int type, const QString& zoneText);

// A path with a blank in it stands in double quotes; nothing else is escaped.
QString quoteIfBlank(const QString& path);

struct CommandLine {
  QString text;          // exactly as shown and logged
  QString program;       // convlog's path
  QStringList arguments; // what is passed, split from the text after the program
};

// The command that converts `logFile` (a file, or a path ending in a pattern) into
// `outDir`, with convlog in `exeDir`. The program path is never quoted, so it is taken
// as it is and only the rest of the text is split into arguments.
CommandLine buildCommand(const QString& exeDir, int kind, int type, const QString& outDir, const QString& logFile,
                         const QString& zoneText);

// Splits at blanks; a double-quoted stretch is kept whole (quotes removed) even with
// blanks in it. Runs of blanks separate, and no empty argument comes out of them.
QStringList splitArguments(const QString& text);

}  // namespace conv
