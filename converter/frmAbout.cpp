/*
 * Hands the shared about window this converter's title, description, author lines, link, icon and
 * operating-system line. The window flags make a fixed-size dialog with only a title and a close
 * button.
 */
#include "converter/frmAbout.h"

#include "common/maker_info.h"
#include "converter/os_info.h"
#include "converter/qt_conv_icon.h"

namespace conv {
namespace {

ui::AboutContent converterAbout() {
  return {
      .title = QStringLiteral("Tavrin Convert"),
      .titleGrowth = 8,
      .shadowOffset = 2,
      .description = QStringLiteral("for Linux\n"
                                    "Internet Information Server(Service)用\n"
                                    "ｱｸｾｽﾛｸﾞ自動ｺﾝﾊﾞｰﾄﾂｰﾙ\n\n"
                                    "作  者： ") +
                     QString::fromUtf8(kMakerName) + u'\n' + QString::fromUtf8(kMakerContact),
      .url = QString::fromUtf8(kMakerUrl),
      .icon = convIcon(),
      .osLine = osLineText(),
      .flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
               Qt::MSWindowsFixedSizeDialogHint,
  };
}

}  // namespace

// The content is built as the base constructor's argument, so it is complete before the shared
// window lays itself out.
frmAbout::frmAbout(QWidget* owner) : ui::frmAbout(converterAbout(), owner) {}

}  // namespace conv
