#include "platform/ui/qt_prompter.h"

#include "platform/ui/qt_dialog_frame.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace ui {
namespace {

QWidget* owner() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return nullptr;
}

QMessageBox::Icon iconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardOf(int button) {
  switch (button) {
    case ButtonOk: return QMessageBox::Ok;
    case ButtonCancel: return QMessageBox::Cancel;
    case ButtonAbort: return QMessageBox::Abort;
    case ButtonRetry: return QMessageBox::Retry;
    case ButtonIgnore: return QMessageBox::Ignore;
    case ButtonYes: return QMessageBox::Yes;
    case ButtonNo: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The dialog's captions in the user's language.
QString captionOf(int button) {
  switch (button) {
    case ButtonOk: return QStringLiteral("OK");
    case ButtonCancel: return QStringLiteral("キャンセル");
    case ButtonAbort: return QStringLiteral("中止(&A)");
    case ButtonRetry: return QStringLiteral("再試行(&R)");
    case ButtonIgnore: return QStringLiteral("無視(&I)");
    case ButtonYes: return QStringLiteral("はい(&Y)");
    case ButtonNo: return QStringLiteral("いいえ(&N)");
  }
  return QString();
}

QString normalized(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Japanese has no blanks between words, so a box too narrow for a line breaks it inside
// a word. The text label gets room for its longest line, within what the screen allows;
// only a line longer than that wraps.
void widenForLines(QMessageBox& box) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return;
  const QScreen* sc = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  // The message box itself never grows past the screen's width less 480 pixels.
  const int limit = sc ? std::max(300, sc->availableGeometry().width() - 480 - 120) : 600;
  int widest = 0;
  const QFontMetrics fm(label->font());
  for (const QString& line : label->text().split(u'\n')) widest = std::max(widest, fm.horizontalAdvance(line));
  label->setMinimumWidth(std::min(widest + fm.averageCharWidth(), limit));
}

}  // namespace

QStringList dialogNameFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(u'|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    // The description already names its patterns; Qt reads the last "(...)" of a
    // filter as its patterns, so give it exactly the real ones.
    out << parts[i] + QStringLiteral(" (") + patterns + u')';
  }
  return out;
}

QString wholeSizeText(qint64 bytes) {
  return QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

int QtPrompter::message(const QString& title, const QString& text, int style) {
  const MsgStyle s = decodeStyle(style);
  QMessageBox box(iconOf(s.icon), title, normalized(text), QMessageBox::NoButton, owner(),
                  fixedDialogFlags(true));
  widenForLines(box);
  for (int b : s.buttons) {
    QAbstractButton* pb = box.addButton(standardOf(b));
    pb->setText(captionOf(b));
  }
  // The first button is the default; Escape picks Cancel where there is one,
  // as the system's own boxes do.
  box.setDefaultButton(standardOf(s.buttons.value(0, ButtonOk)));
  if (s.buttons.contains(ButtonCancel))
    box.setEscapeButton(box.button(QMessageBox::Cancel));
  else if (s.buttons.size() == 1)
    box.setEscapeButton(box.button(standardOf(s.buttons.first())));
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (!clicked) return s.buttons.contains(ButtonCancel) ? int(ButtonCancel) : s.buttons.value(0, ButtonOk);
  for (int b : s.buttons)
    if (box.button(standardOf(b)) == clicked) return b;
  return s.buttons.value(0, ButtonOk);
}

std::optional<QString> QtPrompter::input(const QString& title, const QString& prompt,
                                         const QString& defaultText) {
  QInputDialog dlg(owner(), fixedDialogFlags(true));
  dlg.setWindowTitle(title);
  dlg.setLabelText(normalized(prompt));  // a label shows several lines as given
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextValue(defaultText);
  dlg.setOkButtonText(QStringLiteral("OK"));
  dlg.setCancelButtonText(QStringLiteral("キャンセル"));
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue();
}

namespace {

// The file list's Size column in whole units ("12 KB" rather than "12.34 KiB").
class WholeSizeProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == 1) {
      if (auto* fs = qobject_cast<QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        if (!fs->isDir(source)) return wholeSizeText(fs->size(source));
      }
    }
    return QIdentityProxyModel::data(index, role);
  }
};

void prepare(QFileDialog& dlg, const FileDialogRequest& request, QStringList& filters) {
  // Qt's own dialog, not the desktop's: it speaks the program's language whatever the
  // desktop's, and shows the sizes as below.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setProxyModel(new WholeSizeProxy(&dlg));
  filters = dialogNameFilters(request.filter);
  dlg.setWindowTitle(request.title);
  dlg.setNameFilters(filters);
  if (!filters.isEmpty()) {
    const int idx = qBound(1, request.filterIndex, int(filters.size()));
    dlg.selectNameFilter(filters[idx - 1]);
  }
  const QString initial = request.initialPath;
  const int cut = initial.lastIndexOf(u'/') + 1;
  const QString folder = cut > 0 ? initial.left(cut) : QString();
  const QString name = initial.mid(cut);
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) dlg.setDirectory(folder);
  // A name with wildcards is the pattern already chosen by the filter; only a plain
  // name is offered as the file name.
  if (!name.isEmpty() && !name.contains(u'*') && !name.contains(u'?')) dlg.selectFile(name);
  dlg.setOption(QFileDialog::ReadOnly, false);
  // Each description already names its patterns.
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
}

FileDialogResult finish(QFileDialog& dlg, const QStringList& filters, bool accepted) {
  FileDialogResult r;
  r.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
  if (r.filterIndex < 1) r.filterIndex = 1;
  if (!accepted) return r;
  r.cancelled = false;
  r.paths = dlg.selectedFiles();
  return r;
}

}  // namespace

FileDialogResult QtPrompter::openFiles(const FileDialogRequest& request) {
  QFileDialog dlg(owner());
  QStringList filters;
  prepare(dlg, request, filters);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const bool ok = dlg.exec() == QDialog::Accepted;
  return finish(dlg, filters, ok);
}

FileDialogResult QtPrompter::saveFile(const FileDialogRequest& request) {
  QFileDialog dlg(owner());
  QStringList filters;
  prepare(dlg, request, filters);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  // The caller asks about replacing a file itself.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  const bool ok = dlg.exec() == QDialog::Accepted;
  return finish(dlg, filters, ok);
}

}  // namespace ui
