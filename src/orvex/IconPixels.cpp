// Build tool: turns one of the icon's PNG images into its raw pixels, 32-bit ARGB words row by
// row, which the program hands to the window system as they are, with nothing to decode while
// its first window appears.
//   icon-pixels in.png out.argb
#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon-pixels in.png out.argb\n");
    return 2;
  }
  const QImage image =
      QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
  if (image.isNull() || image.width() != image.height()) {
    std::fprintf(stderr, "icon-pixels: %s is no square image\n", argv[1]);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "icon-pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  const qsizetype row = qsizetype(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y)
    if (out.write(reinterpret_cast<const char*>(image.constScanLine(y)), row) != row) {
      std::fprintf(stderr, "icon-pixels: cannot write %s\n", argv[2]);
      return 1;
    }
  return out.flush() ? 0 : 1;
}
