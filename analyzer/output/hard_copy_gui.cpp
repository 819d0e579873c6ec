#include "analyzer/output/hard_copy.h"

#include "analyzer/output/common_dialog.h"
#include "analyzer/output/frmCSV.h"
#include "analyzer/output/grid_csv.h"
#include "analyzer/ui/busy_pointer.h"
#include "analyzer/ui/worker_fetch.h"
#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <QUrl>
#include <map>

namespace {

DesktopOpener& opener() {
  static DesktopOpener o = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  return o;
}

// White backgrounds for the length of a print, the old look given back after it.
class WhiteBackgrounds {
 public:
  WhiteBackgrounds(const QList<QWidget*>& widgets, bool on) {
    if (!on) return;
    for (QWidget* w : widgets) {
      if (!w) continue;
      saved_.push_back({w, w->palette(), w->autoFillBackground()});
      QPalette p = w->palette();
      for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) p.setColor(role, Qt::white);
      w->setPalette(p);
      w->setAutoFillBackground(true);
    }
  }
  ~WhiteBackgrounds() {
    for (const Saved& s : saved_)
      if (s.widget) {
        s.widget->setPalette(s.palette);
        s.widget->setAutoFillBackground(s.autoFill);
      }
  }

 private:
  struct Saved {
    QPointer<QWidget> widget;
    QPalette palette;
    bool autoFill;
  };
  std::vector<Saved> saved_;
};

// A maximized MDI window shown at normal size for the print, the size of the area it
// filled, and maximized again afterwards.
class NormalForPrint {
 public:
  explicit NormalForPrint(QWidget* window, bool enabled) {
    if (!enabled || !window) return;
    frame_ = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!frame_ || !frame_->isMaximized()) return;
    QMdiArea* area = frame_->mdiArea();
    frame_->showNormal();
    if (area) frame_->setGeometry(QRect(QPoint(0, 0), area->viewport()->size()));
    // The window's layouts follow the new size now; no other event is served meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  ~NormalForPrint() {
    if (frame_) frame_->showMaximized();
  }

 private:
  QPointer<QMdiSubWindow> frame_;
};

// Refuses to close the window while its rows are being written.
class CloseGuard : public QObject {
 public:
  explicit CloseGuard(QWidget* w) : w_(w) {
    if (w_) w_->installEventFilter(this);
  }
  ~CloseGuard() override {
    if (w_) w_->removeEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    return true;
  }

 private:
  QPointer<QWidget> w_;
};

class EventObserver : public CsvObserver {
 public:
  explicit EventObserver(bool* stop) : stop_(stop) {
    if (stop_) *stop_ = false;  // an ESC from before the writing does not count
  }
  void letEventsRun() override { QApplication::processEvents(); }
  bool stopRequested() override {
    if (!stop_ || !*stop_) return false;
    *stop_ = false;
    return true;
  }

 private:
  bool* stop_;
};

}  // namespace

DesktopOpener setDesktopOpener(DesktopOpener o) {
  DesktopOpener old = std::move(opener());
  opener() = std::move(o);
  return old;
}

QPageLayout::Orientation PageOrientationFor(const QSize& window) {
  return window.width() > window.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

bool PrintWindowImage(QWidget& window, QPrinter& printer) {
  const QPixmap image = window.grab();
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRectF area(0, 0, page.width(), page.height());
  QSizeF size = image.deviceIndependentSize();
  size.scale(area.size(), Qt::KeepAspectRatio);
  // Centred across the page and kept at its top, as a printed page is read.
  const QRectF at(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(at, image, QRectF(image.rect()));
  return painter.end();
}

bool RunHardCopy(const OutputTarget& t) {
  if (!t.window) return false;
  QPrinter printer(QPrinter::HighResolution);
  // Offered in the dialog, where the user may still turn it.
  printer.setPageOrientation(PageOrientationFor(t.window->size()));
  DialogDefaults dialog;
  dialog.printer = &printer;
  if (ShowCommonDialog(QStringLiteral("PRINTER"), dialog) != 1) return false;
  NormalForPrint normal(t.window, t.maximizeStep);
  for (;;) {
    bool printed;
    {
      QList<QWidget*> white = t.whiten;
      white.prepend(t.window);
      WhiteBackgrounds whiteBack(white, t.eraseBack);
      ui::BusyPointer wait;
      printed = PrintWindowImage(*t.window, printer);
    }
    if (printed) return true;
    const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    if (RunErrReport(where + QStringLiteral(" に印刷できません。")) != ErrRetry) return false;
  }
}

namespace {

// One CSV step under way: the window kept open and its controls locked until the file's
// final write has ended.
// Set on the window while its CSV step is under way.
constexpr char kCsvBusy[] = "csvOutputBusy";

struct CsvRun {
  CsvRun(bool* stop, QWidget* w) : observer(stop), guard(w), window(w) {
    if (window) window->setProperty(kCsvBusy, true);
  }
  EventObserver observer;
  CloseGuard guard;
  QList<QPointer<QWidget>> locked;
  QPointer<QWidget> window;
  QPointer<QHeaderView> header;
  bool clickable = true;
  std::unique_ptr<ui::WorkerFetch> worker = std::make_unique<ui::WorkerFetch>();

  void release() {
    if (header) header->setSectionsClickable(clickable);
    for (const QPointer<QWidget>& w : locked)
      if (w) w->setEnabled(true);
    locked.clear();
    if (window) window->setProperty(kCsvBusy, false);
    // Its end is being reported from inside it: deleted once that has returned.
    if (worker) worker.release()->deleteLater();
  }
};

}  // namespace

void RunCsvOutput(const OutputTarget& t, const QString& path, bool heading, std::function<void()> finished) {
  if (!t.grid || !t.grid->model()) {
    if (finished) finished();
    return;
  }
  if (t.beforeCsv) {
    ui::BusyPointer wait;
    t.beforeCsv();
  }
  const QAbstractItemModel& model = *t.grid->model();
  // The shown columns in the order the grid shows them.
  QList<int> columns;
  QHeaderView* header = t.grid->horizontalHeader();
  for (int v = 0; v < header->count(); ++v) {
    const int c = header->logicalIndex(v);
    if (!header->isSectionHidden(c)) columns << c;
  }
  auto run = std::make_shared<CsvRun>(t.stopRequest, t.window);
  for (QWidget* w : t.lock)
    if (w && w->isEnabled()) {
      w->setEnabled(false);
      run->locked << w;
    }
  run->header = header;
  run->clickable = header->sectionsClickable();
  header->setSectionsClickable(false);
  GridCsvHooks hooks;
  hooks.observer = &run->observer;
  hooks.busy = [](bool on) {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  hooks.open = opener();
  hooks.rows = t.csvRows;
  // Weak: the step's own callbacks keep it alive, not its hooks.
  std::weak_ptr<CsvRun> weak = run;
  hooks.aside = [weak](std::function<bool()> work, std::function<void(bool)> then) {
    const auto r = weak.lock();
    if (!r || !r->worker) {
      then(work());
      return;
    }
    auto ok = std::make_shared<bool>(false);
    r->worker->start([work = std::move(work), ok](sys::BackgroundTask::Stop&) { *ok = work(); },
                     [ok, then = std::move(then)](std::exception_ptr error) { then(!error && *ok); });
  };
  StartRunGridCsv(model, columns, path, heading, hooks, [run, finished = std::move(finished)](const GridCsvResult&) {
    run->release();
    if (finished) finished();
  });
}

bool CsvOutputBusy(const QWidget* window) { return window && window->property(kCsvBusy).toBool(); }

void RunOutputCommand(const OutputTarget& t) {
  // One output at a time: the last CSV file of this window is still being written.
  if (CsvOutputBusy(t.window)) return;
  QString fallbackDir;
  frmCSV choice(t.csvDir ? *t.csvDir : fallbackDir, t.window);
  choice.exec();
  QApplication::processEvents();
  const OutputChoiceResult r = choice.choice();
  if (r.choice == OutputHardCopy)
    RunHardCopy(t);
  else if (r.choice == OutputCsv && t.writeCsv)
    t.writeCsv(r.target, r.heading);
  else if (r.choice == OutputCsv)
    RunCsvOutput(t, r.target, r.heading);
}
