#include "converter/qt_conv_icon.h"

#include "platform/ui/qt_icons.h"

static void initResources() { Q_INIT_RESOURCE(converter); }

namespace conv {

QIcon convIcon() {
  static const QIcon icon = [] {
    initResources();
    // A log sheet with an arrow: the converter's one job.
    return ui::themedIcon(QStringLiteral("pellimor"), QStringLiteral(":/pellimor.svg"));
  }();
  return icon;
}

}  // namespace conv
