#include "platform/ui/qt_app_look.h"

#include "platform/ui/qt_icons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

QString japaneseUiFamily() {
  // The proportional face first: it is the one meant for interfaces.
  static const char* const kFamilies[] = {"IPAPGothic", "IPAexGothic", "IPAGothic"};
  const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
  for (const char* f : kFamilies) {
    const QString name = QString::fromLatin1(f);
    if (installed.contains(name, Qt::CaseInsensitive)) return name;
  }
  return QString();
}

bool applyJapaneseLook(QApplication& app) {
  // The program speaks Japanese whatever the desktop's language, so Qt's own texts
  // follow the program, not the system locale.
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool loaded = false;
  for (const char* name : {"qtbase", "qt"}) {
    auto* t = new QTranslator(&app);
    if (t->load(QLocale(QLocale::Japanese, QLocale::Japan), QString::fromLatin1(name), QStringLiteral("_"), dir)) {
      QCoreApplication::installTranslator(t);
      loaded = true;
      break;  // "qt" only bundles "qtbase" and the other modules' files
    }
    delete t;
  }

  const QString family = japaneseUiFamily();
  if (!family.isEmpty()) {
    QFont f = QApplication::font();
    // The system's own face stays behind it for anything the IPA face lacks.
    f.setFamilies({family, f.family()});
    QApplication::setFont(f);
  }
  chooseFallbackIconTheme();
  return loaded;
}

}  // namespace ui
