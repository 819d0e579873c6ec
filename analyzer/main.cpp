// The analyzer's entry: one copy per user, the start-up values, the main window and the
// files named on the command line.

#include "analyzer/shell/frmMain.h"
#include "analyzer/shell/startup.h"
#include "common/settings_store.h"
#include "platform/system/single_instance.h"
#include "platform/ui/qt_app_look.h"
#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

// For a headless check of the real window: once the main window has settled, the whole
// screen (so that child windows and dialogs show too) goes into the file named by
// TAVRIN_SCREENSHOT, and the program ends through its normal exit steps.
void scheduleScreenshot(frmMain& w, const QString& path) {
  // A headless run must never wait for a dialog that nobody answers.
  QTimer::singleShot(1500, &w, [&w, path] {
    // An import still running keeps the main window disabled: wait for it to finish.
    if (!w.isEnabled()) {
      scheduleScreenshot(w, path);
      return;
    }
    QCoreApplication::processEvents();
    if (QScreen* sc = QGuiApplication::primaryScreen()) sc->grabWindow(0).save(path, "PNG");
    w.close();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  ui::applyJapaneseLook(app);
  ui::QtPrompter prompter;
  ui::installPrompter(&prompter);

  SingleInstance lock(QStringLiteral("Tavrin"));
  if (!ClaimSingleInstance(lock)) return 0;

  Session session;
  InitSession(session, QCoreApplication::applicationDirPath());
  SettingsStore::setAppDir(UserFilesDir(session.appDir));

  frmMain w(std::move(session));
  w.showAtStart();
  QCoreApplication::processEvents();

  const QString shot = qEnvironmentVariable("TAVRIN_SCREENSHOT");
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  if (!shot.isEmpty()) scheduleScreenshot(w, shot);
  w.openCommandLine(args);

  const int rc = w.isVisible() || w.endedWithoutUnload() ? app.exec() : 0;
  ui::installPrompter(nullptr);
  return rc;
}
