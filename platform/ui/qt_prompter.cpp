#include "platform/ui/qt_prompter.h"

#include "platform/ui/qt_dialog_frame.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QDateTime>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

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
  // The widest a message box gets: the screen's width on a small screen, else that less
  // 480 pixels, at most 1000; the icon and the margins take their part of it.
  const int screenWidth = sc ? sc->availableGeometry().width() : 1280;
  const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  const int limit = std::max(200, boxLimit - 120);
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
  if (bytes < 1024) return QString::number(std::max<qint64>(0, bytes)) + QStringLiteral(" バイト");
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = double(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1023.5 && unit < 4) {
    value /= 1024.0;
    ++unit;
  }
  return QString::number(qint64(value + 0.5)) + u' ' + QLatin1String(kUnits[unit]);
}

QString fileKindText(bool folder, const QString& suffix) {
  if (folder) return QStringLiteral("ファイル フォルダー");
  if (suffix.isEmpty()) return QStringLiteral("ファイル");
  return suffix.toUpper() + QStringLiteral(" ファイル");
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

// The file list's columns in the program's language, whatever the desktop's: whole
// sizes ("12 KB" rather than "12.34 KiB"), a Japanese date and the file kind by its
// extension, as Japanese file lists show them.
class JapaneseFileListProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !fs || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const bool dir = fs->isDir(source);
    switch (index.column()) {
      case 1: return dir ? QVariant() : QVariant(wholeSizeText(fs->size(source)));
      case 2: return fileKindText(dir, fs->fileInfo(source).suffix());
      default: return fs->lastModified(source).toString(QStringLiteral("yyyy/MM/dd H:mm"));
    }
  }
};

void prepare(QFileDialog& dlg, const FileDialogRequest& request, QStringList& filters) {
  // Qt's own dialog, not the desktop's: it speaks the program's language whatever the
  // desktop's, and shows the sizes as below.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setProxyModel(new JapaneseFileListProxy(&dlg));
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
  // Room for the name, size, kind and date columns side by side.
  dlg.resize(dlg.sizeHint().expandedTo(QSize(780, 460)));
  if (auto* list = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const QFontMetrics fm = list->fontMetrics();
    QHeaderView* header = list->header();
    header->resizeSection(1, fm.horizontalAdvance(QStringLiteral("0000 KB")) + 24);
    header->resizeSection(2, fm.horizontalAdvance(QStringLiteral("ファイル フォルダー")) + 24);
    header->resizeSection(3, fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + 24);
    header->resizeSection(0, std::max(200, 780 - 200 - header->sectionSize(1) - header->sectionSize(2) - header->sectionSize(3)));
  }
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

bool QtPrompter::choosePrinter(QPrinter& printer) {
  QPrintDialog dlg(&printer, owner());
  return dlg.exec() == QDialog::Accepted;
}

// Qt's own colour and font dialogs rather than the desktop's, as with the file dialogs:
// they speak the program's language whatever the desktop's.
bool QtPrompter::chooseColor(QColor& color) {
  QColorDialog dlg(color, owner());
  dlg.setWindowFlags(fixedDialogFlags(true));
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  if (dlg.exec() != QDialog::Accepted) return false;
  color = dlg.selectedColor();
  return true;
}

bool QtPrompter::chooseFont(QFont& font) {
  QFontDialog dlg(font, owner());
  dlg.setWindowFlags(fixedDialogFlags(true));
  dlg.setOption(QFontDialog::DontUseNativeDialog, true);
  if (dlg.exec() != QDialog::Accepted) return false;
  font = dlg.selectedFont();
  return true;
}

}  // namespace ui
