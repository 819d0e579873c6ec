#include "analyzer/shell/frmAbout.h"

#include "common/maker_info.h"

namespace {

ui::AboutContent analyzerAbout() {
  ui::AboutContent c;
  c.title = QStringLiteral("Tavrin");
  c.titleGrowth = 10;
  c.shadowOffset = 1;  // 12 twips is close to one pixel
  c.description = QStringLiteral("for Linux\n"
                                 "Internet Information Server(Service)用\n"
                                 "ｱｸｾｽﾛｸﾞ解析ﾂｰﾙ\n\n"
                                 "作  者： ") +
                  QString::fromUtf8(kMakerName) + u'\n' + QString::fromUtf8(kMakerContact);
  c.url = QString::fromUtf8(kMakerUrl);
  c.flags = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint;
  return c;
}

}  // namespace

frmAbout::frmAbout(QWidget* owner) : ui::frmAbout(analyzerAbout(), owner) {}
