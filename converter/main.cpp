// The converter's entry: one copy per user, then the settings window's start, which
// either sends the program to the tray or leaves the window on screen.

#include "common/show_msg.h"
#include "converter/frmConv.h"
#include "converter/iis_env.h"
#include "platform/system/single_instance.h"
#include "platform/ui/qt_app_look.h"
#include "platform/ui/qt_prompter.h"

#include "converter/frmDir.h"
#include "converter/frmLog.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {

conv::ConvWindowHooks windowHooks() {
  conv::ConvWindowHooks hooks;
  hooks.pickDir = [](QWidget* parent, const QString& pickedDir, const QString& ownDir) {
    return conv::PickDir(parent, pickedDir, ownDir);
  };
  hooks.runManual = [](QWidget* parent, const conv::ConvSettings& settings, int convKind, conv::ConvlogRunner& runner,
                       std::function<void(const conv::RunResult&)> done) {
    conv::frmLog w(settings, convKind, runner, parent);
    QObject::connect(&w, &conv::frmLog::conversionDone, &w, [done](const conv::RunResult& r) { done(r); });
    w.exec();
  };
  return hooks;
}

// For a headless check: after `delayMs` the whole screen goes into the file named by
// TAVRIN_SCREENSHOT; the program goes on running.
void scheduleScreenshot(const QString& path, int delayMs) {
  QTimer::singleShot(delayMs, qApp, [path] {
    if (QScreen* sc = QGuiApplication::primaryScreen()) sc->grabWindow(0).save(path, "PNG");
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin Convert"));
  // The program lives on in the tray with its window hidden.
  QApplication::setQuitOnLastWindowClosed(false);
  ui::applyJapaneseLook(app);
  ui::QtPrompter prompter;
  ui::installPrompter(&prompter);

  SingleInstance lock(QStringLiteral("Tavrin Convert"));
  if (!lock.acquire()) {
    ShowMsg(QStringLiteral("２重起動不可"), QStringLiteral("既に【 Tavrin Convert 】は起動しています."), ui::MsgWarnOk);
    ui::installPrompter(nullptr);
    return 0;
  }

  const QString ownDir = QCoreApplication::applicationDirPath();
  conv::ConvPlaces places{ownDir, QCoreApplication::applicationFilePath(), conv::windowsFolder(), ownDir};
  conv::SystemClock clock;
  conv::frmConv w(places, windowHooks(), clock);
  QObject::connect(&w, &conv::frmConv::programEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);

  const QString shot = qEnvironmentVariable("TAVRIN_SCREENSHOT");
  if (!shot.isEmpty()) scheduleScreenshot(shot, 2500);
  w.startUp();

  const int rc = app.exec();
  ui::installPrompter(nullptr);
  return rc;
}
