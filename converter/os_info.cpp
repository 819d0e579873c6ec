/*
 * Builds the version window's OS line from uname's kernel name and release; if uname fails, only
 * the prefix is returned.
 */
#include "converter/os_info.h"

#include <sys/utsname.h>

namespace conv {

QString osLineText() {
  utsname u{};
  if (uname(&u) != 0) return QStringLiteral("OS : ");
  return QStringLiteral("OS : ") + QString::fromLocal8Bit(u.sysname) + u' ' + QString::fromLocal8Bit(u.release);
}

}  // namespace conv
