#pragma once
// Whether this machine can run conversions: a web server, its log folder and convlog.

#include "converter/conv_settings.h"
#include "converter/iis_env.h"

#include <QString>

namespace conv {

struct EnvCheck {
  bool ready = false;
  QString warning;           // what is missing, when not ready
  QString convlogPath;       // the convlog found, also on a machine not ready otherwise
  double convlogVersion = 0; // filled in by takeVersion once the program has answered
  int convKind = 0;          // 0 the IIS3-type convlog, 1 that of IIS 4 and later
};

// The kind of convlog: a version above 4, or an unknown version on a server newer than
// version 3, is the newer one.
int convKindFor(double convlogVersion, int iisMajor);

// `logBoxText`: the log folder's own box; `convlogDir`: the folder that should hold
// convlog. The version of the convlog found is asked for apart (Verchk), and taken in
// with takeVersion.
EnvCheck checkEnvironment(const IisEnv& env, const QString& logBoxText, const QString& convlogDir);
// The version convlog gave, and the kind it makes of this machine.
void takeVersion(EnvCheck& c, double convlogVersion, int iisMajor);

// A server newer than version 3 without convlog in its installation folder: the
// converter's own convlog (in `systemDir`) is used, whatever was stored.
void useSystemConvlogWhenMissing(ConvSettings& s, const IisEnv& env, const QString& systemDir);
// The folder that should hold convlog: one's own, or the server's installation folder.
QString convlogDirInUse(const ConvSettings& s, const IisEnv& env);

// The status line of a ready machine: the server's and convlog's versions.
QString versionStatusText(int iisMajor, double convlogVersion);

// The title of the warning box.
QString envWarningTitle();

}  // namespace conv
