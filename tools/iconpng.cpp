// Turns the icon's sources into PNG images at build time, so that only readable sources are
// checked in: an XPM as it is, a scalable image drawn at the size asked for.
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: iconpng INPUT OUTPUT.png [SIZE]\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    if (argc == 4) {
        const int size = std::atoi(argv[3]);
        if (size <= 0) {
            std::fprintf(stderr, "iconpng: bad size %s\n", argv[3]);
            return 2;
        }
        reader.setScaledSize(QSize(size, size));
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "iconpng: cannot read %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "iconpng: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
