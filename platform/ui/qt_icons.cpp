#include "platform/ui/qt_icons.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

QIcon themedIcon(const QString& name, const QString& fallbackPath) {
  return QIcon::fromTheme(name, QIcon(fallbackPath));
}

QString chooseFallbackIconTheme(const QStringList& candidates) {
  const QString current = QIcon::themeName();
  if (!current.isEmpty() && current != QLatin1String("hicolor")) return QString();
  for (const QString& theme : candidates) {
    for (const QString& folder : QIcon::themeSearchPaths()) {
      if (QFileInfo::exists(folder + u'/' + theme + QStringLiteral("/index.theme"))) {
        QIcon::setFallbackThemeName(theme);
        return theme;
      }
    }
  }
  return QString();
}

}  // namespace ui
