#pragma once
// The converter's icon, for its windows and the tray.

#include <QIcon>

namespace conv {

QIcon convIcon();

}  // namespace conv
