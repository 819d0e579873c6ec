#include "platform/ui/qt_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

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

int QtPrompter::message(const QString& title, const QString& text, int style) {
  const MsgStyle s = decodeStyle(style);
  QMessageBox box(iconOf(s.icon), title, normalized(text), QMessageBox::NoButton, owner());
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
  QInputDialog dlg(owner());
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

void prepare(QFileDialog& dlg, const FileDialogRequest& request, QStringList& filters) {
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
  dlg.setOption(QFileDialog::HideNameFilterDetails, false);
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
