// Writes the desktop icons of the analyzer and the converter as PNG files, one per size,
// for the desktop's icon theme: OUTDIR/NxN/apps/tavrin.png and OUTDIR/NxN/apps/pellimor.png.
//   tavrin-desktop-icons OUTDIR ANALYZER_PNG
// The converter's icon is drawn at each size; the analyzer's window icon is a small
// picture, enlarged by whole pixels first so that it stays sharp, then brought to size.

#include "converter/qt_conv_icon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

namespace {

QImage fitted(const QImage& src, int size) {
  if (src.width() >= size) return src.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const int factor = (size + src.width() - 1) / src.width();
  const QImage big = src.scaled(src.width() * factor, src.height() * factor, Qt::KeepAspectRatio, Qt::FastTransformation);
  return big.width() == size ? big : big.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool save(const QImage& image, const QString& outDir, int size, const char* name) {
  const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
  const QString path = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
  if (!QDir().mkpath(folder) || !image.save(path, "PNG")) {
    std::fprintf(stderr, "tavrin-desktop-icons: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavrin-desktop-icons OUTDIR ANALYZER_PNG\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  const QImage analyzer(QString::fromLocal8Bit(argv[2]));
  if (analyzer.isNull()) {
    std::fprintf(stderr, "tavrin-desktop-icons: cannot read %s\n", argv[2]);
    return 1;
  }
  const QIcon converter = conv::convIcon();
  for (int size : {16, 22, 24, 32, 48, 64}) {
    if (!save(fitted(analyzer.convertToFormat(QImage::Format_ARGB32), size), outDir, size, "tavrin")) return 1;
    if (!save(converter.pixmap(size, size).toImage(), outDir, size, "pellimor")) return 1;
  }
  return 0;
}
