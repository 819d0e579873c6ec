#include "platform/system/process_start.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace sys {
namespace {

void prepareToFile(QProcess& p, const QString& program, const QStringList& arguments, const QString& outputFile) {
  p.setProgram(program);
  p.setArguments(arguments);
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setStandardOutputFile(outputFile, QIODevice::Truncate);
}

class QtProcessStarter : public ProcessStarter {
 public:
  StartResult startDetached(const QString& program, const QStringList& arguments) override {
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!p.startDetached()) return {false, p.errorString()};
    return {true, {}};
  }

  StartResult startToFile(const QString& program, const QStringList& arguments, const QString& outputFile,
                          std::function<void()> whenDone) override {
    if (!whenDone) {
      QProcess p;
      prepareToFile(p, program, arguments, outputFile);
      if (!p.startDetached()) return {false, p.errorString()};
      return {true, {}};
    }
    QCoreApplication* app = QCoreApplication::instance();
    auto* p = new QProcess(app);
    prepareToFile(*p, program, arguments, outputFile);
    QObject::connect(p, &QProcess::finished, p, [p, done = std::move(whenDone)] {
      p->deleteLater();
      done();
    });
    if (app) {
      // Stopped quietly at the end: nobody is left to look at its output.
      QObject::connect(app, &QCoreApplication::aboutToQuit, p, [p] {
        QObject::disconnect(p, &QProcess::finished, nullptr, nullptr);
        p->kill();
        p->waitForFinished(1000);
      });
    }
    p->start();
    if (!p->waitForStarted()) {
      const QString why = p->errorString();
      delete p;
      return {false, why};
    }
    return {true, {}};
  }

  QString findProgram(const QString& name) override { return QStandardPaths::findExecutable(name); }
};

QtProcessStarter& qtStarter() {
  static QtProcessStarter s;
  return s;
}

ProcessStarter* installed = nullptr;

}  // namespace

ProcessStarter& processStarter() { return installed ? *installed : qtStarter(); }

ProcessStarter* installProcessStarter(ProcessStarter* p) {
  ProcessStarter* previous = installed;
  installed = p;
  return previous;
}

}  // namespace sys
