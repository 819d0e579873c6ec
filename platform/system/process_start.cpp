#include "platform/system/process_start.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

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

  void startWatched(const QString& program, const QStringList& arguments, ProcessWatch watch) override;

  QString findProgram(const QString& name) override { return QStandardPaths::findExecutable(name); }
};

// Enough of the error output to see why a program failed, without keeping a flood of it.
constexpr qsizetype kErrorTail = 4096;

void QtProcessStarter::startWatched(const QString& program, const QStringList& arguments, ProcessWatch watch) {
  QCoreApplication* app = QCoreApplication::instance();
  auto* p = new QProcess(app);
  p->setProgram(program);
  p->setArguments(arguments);
  p->setStandardInputFile(QProcess::nullDevice());
  auto tail = std::make_shared<QByteArray>();
  auto w = std::make_shared<ProcessWatch>(std::move(watch));
  // done() once: a crash raises errorOccurred and finished both.
  auto finish = [p, w, tail](ProcessOutcome o) {
    if (!w->done) return;
    // Whatever is still buffered belongs to this run.
    const QByteArray rest = p->readAllStandardOutput();
    if (!rest.isEmpty() && w->output) w->output(rest);
    tail->append(p->readAllStandardError());
    if (tail->size() > kErrorTail) tail->remove(0, tail->size() - kErrorTail);
    o.errorOutput = *tail;
    auto done = std::move(w->done);
    w->done = nullptr;
    p->deleteLater();
    done(o);
  };
  QObject::connect(p, &QProcess::started, p, [w] {
    if (w->started) w->started();
  });
  QObject::connect(p, &QProcess::readyReadStandardOutput, p, [p, w] {
    const QByteArray bytes = p->readAllStandardOutput();
    if (w->output) w->output(bytes);
  });
  QObject::connect(p, &QProcess::readyReadStandardError, p, [p, tail] {
    tail->append(p->readAllStandardError());
    if (tail->size() > kErrorTail) tail->remove(0, tail->size() - kErrorTail);
  });
  QObject::connect(p, &QProcess::errorOccurred, p, [p, finish](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) finish({ProcessOutcome::FailedToStart, -1, p->errorString(), {}});
  });
  QObject::connect(p, &QProcess::finished, p, [p, finish](int code, QProcess::ExitStatus status) {
    if (status == QProcess::CrashExit)
      finish({ProcessOutcome::Crashed, code, p->errorString(), {}});
    else
      finish({ProcessOutcome::Exited, code, {}, {}});
  });
  if (w->stopper) {
    QPointer<QProcess> guard(p);
    w->stopper->kill = [guard] {
      if (guard && guard->state() != QProcess::NotRunning) guard->kill();
    };
  }
  if (app) {
    QObject::connect(app, &QCoreApplication::aboutToQuit, p, [p] {
      p->kill();
      p->waitForFinished(1000);
    });
  }
  p->start();
}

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
