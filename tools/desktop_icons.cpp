// Writes the desktop icons of the analyzer and the converter as PNG files, one per size,
// for icon themes without scalable pictures: OUTDIR/NxN/apps/tavrin.png and
// OUTDIR/NxN/apps/pellimor.png, drawn from the programs' own SVG pictures.
//   tavrin-desktop-icons OUTDIR TAVRIN_SVG PELLIMOR_SVG

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdio>

namespace {

bool save(const QIcon& icon, const QString& outDir, int size, const char* name) {
  const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
  const QString path = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".png");
  const QImage image = icon.pixmap(size, size).toImage();
  if (image.width() != size || !QDir().mkpath(folder) || !image.save(path, "PNG")) {
    std::fprintf(stderr, "tavrin-desktop-icons: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: tavrin-desktop-icons OUTDIR TAVRIN_SVG PELLIMOR_SVG\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  const QIcon analyzer(QString::fromLocal8Bit(argv[2]));
  const QIcon converter(QString::fromLocal8Bit(argv[3]));
  if (analyzer.availableSizes().isEmpty() && analyzer.pixmap(16, 16).isNull()) {
    std::fprintf(stderr, "tavrin-desktop-icons: cannot read %s (is Qt's SVG plugin installed?)\n", argv[2]);
    return 1;
  }
  for (int size : {16, 22, 24, 32, 48, 64}) {
    if (!save(analyzer, outDir, size, "tavrin")) return 1;
    if (!save(converter, outDir, size, "pellimor")) return 1;
  }
  return 0;
}
