#include "platform/ui/qt_prompter.h"

#include "platform/ui/qt_app_look.h"
#include "platform/ui/qt_dialog_frame.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Runs `look` on the next modal window once it shows, then closes it with Escape's answer.
void whenModal(const std::function<void(QWidget*)>& look) {
  QTimer::singleShot(0, [look] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_TRUE(w);
    look(w);
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
}

void expectFixedDialog(Qt::WindowFlags f, bool closeBox) {
  EXPECT_TRUE(f & Qt::CustomizeWindowHint);
  EXPECT_TRUE(f & Qt::WindowTitleHint);
  EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(bool(f & Qt::WindowCloseButtonHint), closeBox);
}

bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

}  // namespace

TEST(QtPrompter, FixedDialogFlags) {
  expectFixedDialog(ui::fixedDialogFlags(true), true);
  expectFixedDialog(ui::fixedDialogFlags(false), false);
}

TEST(QtPrompter, MessageBoxIsAFixedDialogWithRoomForItsLines) {
  ui::QtPrompter p;
  // Wider than the box Qt would choose by itself, so that it would wrap inside a word.
  const QString first = QStringLiteral("ﾛｸﾞﾌｧｲﾙの読込中にｴﾗｰが発生しました。ﾌｧｲﾙが壊れているか、IIS形式のﾛｸﾞﾌｧｲﾙではありません。");
  const QString second = QStringLiteral("別のﾌｧｲﾙを選んでください。");
  Qt::WindowFlags flags;
  int labelWidth = 0, widest = 0;
  whenModal([&](QWidget* w) {
    flags = w->windowFlags();
    auto* label = w->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(label);
    labelWidth = label->width();
    const QFontMetrics fm(label->font());
    widest = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
  });
  EXPECT_EQ(p.message(QStringLiteral("ｴﾗｰ"), first + QStringLiteral("\r\n") + second, 21), ui::ButtonCancel);
  expectFixedDialog(flags, true);
  ASSERT_GT(widest, 420);
  // Each line fits on one line of the box: it breaks only where the text does.
  EXPECT_GE(labelWidth, widest);
}

TEST(QtPrompter, InputBoxIsAFixedDialog) {
  ui::QtPrompter p;
  Qt::WindowFlags flags;
  whenModal([&](QWidget* w) { flags = w->windowFlags(); });
  EXPECT_FALSE(p.input(QStringLiteral("IPｱﾄﾞﾚｽ指定"), QStringLiteral("ｱﾄﾞﾚｽ"), QStringLiteral("192.168.*")));
  expectFixedDialog(flags, true);
}

TEST(QtPrompter, FileDialogListsEachFilterOnceAndWholeSizes) {
  QTemporaryDir dir;
  QFile f(dir.filePath(QStringLiteral("ex0320.mdb")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(45 * 1024 + 300, 'x'));
  f.close();

  ui::QtPrompter p;
  ui::FileDialogRequest req;
  req.title = QStringLiteral("mdb形式ﾌｧｲﾙを開く");
  req.filter = QStringLiteral("Access形式 (*.mdb)|*.mdb");
  req.initialPath = dir.path() + QStringLiteral("/*.mdb");
  QStringList shownFilters;
  QString size, kind;
  bool hidesDetails = false;
  whenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dlg);
    hidesDetails = dlg->testOption(QFileDialog::HideNameFilterDetails);
    if (auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) shownFilters << types->itemText(i);
    QAbstractProxyModel* list = dlg->proxyModel();
    ASSERT_TRUE(list);
    auto* files = qobject_cast<QFileSystemModel*>(dlg->findChild<QFileSystemModel*>());
    ASSERT_TRUE(files);
    const QModelIndex source = files->index(f.fileName());
    ASSERT_TRUE(waitFor([&] { return files->size(source) > 0; }));
    const QModelIndex shown = dlg->proxyModel()->mapFromSource(source);
    size = shown.siblingAtColumn(1).data().toString();
    kind = shown.siblingAtColumn(2).data().toString();
  });
  EXPECT_TRUE(p.openFiles(req).cancelled);
  EXPECT_TRUE(hidesDetails);
  EXPECT_EQ(shownFilters, QStringList{QStringLiteral("Access形式 (*.mdb)")});
  EXPECT_EQ(size, QStringLiteral("45 KB"));
  EXPECT_EQ(kind, QStringLiteral("MDB ファイル"));
}

// Qt's own colour and font dialogs open on the preset; only an accepted dialog changes it.
TEST(QtPrompter, ColourAndFontDialogsOpenOnThePresetAndGiveBackTheChoice) {
  ui::QtPrompter p;
  QColor color(Qt::blue);
  QColor shownColor;
  bool ownDialog = false;
  Qt::WindowFlags flags;
  whenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QColorDialog*>(w);
    ASSERT_TRUE(dlg);
    shownColor = dlg->currentColor();
    ownDialog = dlg->testOption(QColorDialog::DontUseNativeDialog);
    flags = w->windowFlags();
    dlg->setCurrentColor(Qt::red);  // then cancelled
  });
  EXPECT_FALSE(p.chooseColor(color));
  EXPECT_EQ(shownColor, QColor(Qt::blue));
  EXPECT_TRUE(ownDialog);
  expectFixedDialog(flags, true);
  EXPECT_EQ(color, QColor(Qt::blue));
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    dlg->setCurrentColor(QColor(0x12, 0x34, 0x56));
    dlg->accept();
  });
  EXPECT_TRUE(p.chooseColor(color));
  EXPECT_EQ(color, QColor(0x12, 0x34, 0x56));

  QFont font(QApplication::font().family(), 10);
  int shownSize = 0;
  whenModal([&](QWidget* w) {
    auto* dlg = qobject_cast<QFontDialog*>(w);
    ASSERT_TRUE(dlg);
    shownSize = dlg->currentFont().pointSize();
    ownDialog = dlg->testOption(QFontDialog::DontUseNativeDialog);
  });
  EXPECT_FALSE(p.chooseFont(font));
  EXPECT_EQ(shownSize, 10);
  EXPECT_TRUE(ownDialog);
  EXPECT_EQ(font.pointSize(), 10);
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dlg);
    QFont chosen = dlg->currentFont();
    chosen.setPointSize(16);
    dlg->setCurrentFont(chosen);
    dlg->accept();
  });
  EXPECT_TRUE(p.chooseFont(font));
  EXPECT_EQ(font.pointSize(), 16);
}

TEST(QtPrompter, WholeSizeTexts) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {{0, "0 バイト"},          {1023, "1023 バイト"},           {1024, "1 KB"},
               {1536, "2 KB"},           {1023 * 1024, "1023 KB"},        {1024 * 1024 - 1, "1 MB"},
               {qint64(5) << 30, "5 GB"}};
  for (const auto& c : cases) EXPECT_EQ(ui::wholeSizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
  EXPECT_EQ(ui::fileKindText(true, QString()), QStringLiteral("ファイル フォルダー"));
  EXPECT_EQ(ui::fileKindText(false, QStringLiteral("log")), QStringLiteral("LOG ファイル"));
  EXPECT_EQ(ui::fileKindText(false, QString()), QStringLiteral("ファイル"));
}

TEST(QtAppLook, QtTextsInJapaneseAndOneUiFont) {
  if (!ui::applyJapaneseLook(*qApp)) GTEST_SKIP() << "Qt's Japanese translations are not installed";
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Open"));
  const QString family = ui::japaneseUiFamily();
  if (!family.isEmpty()) {
    EXPECT_EQ(QApplication::font().families().value(0), family);
  }
}
