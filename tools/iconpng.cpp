// Turns the icon's sources into PNG images at build time, so that only readable sources are
// checked in: an XPM as it is, a scalable image drawn at the size asked for. With --ico, packs
// such PNG images into the icon file of a Windows executable.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void putLittleEndian(QByteArray &to, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        to.append(char((value >> (8 * i)) & 0xFF));
}

/// An ICO file whose images are the PNG files themselves, as Windows Vista and later read them.
int packIco(const char *output, int count, char *inputs[])
{
    QByteArray directory;
    QByteArray images;
    putLittleEndian(directory, 0, 2); // reserved
    putLittleEndian(directory, 1, 2); // an icon, not a cursor
    putLittleEndian(directory, quint32(count), 2);
    const quint32 firstImage = 6 + 16 * quint32(count);
    for (int i = 0; i < count; ++i) {
        QFile file(QString::fromLocal8Bit(inputs[i]));
        const QImage image(QString::fromLocal8Bit(inputs[i]), "PNG");
        if (!file.open(QIODevice::ReadOnly) || image.isNull() || image.width() > 256 ||
            image.height() > 256) {
            std::fprintf(stderr, "iconpng: not a PNG of 256 pixels or less: %s\n", inputs[i]);
            return 1;
        }
        const QByteArray png = file.readAll();
        // 0 stands for 256 in the one-byte sizes.
        putLittleEndian(directory, quint32(image.width() & 0xFF), 1);
        putLittleEndian(directory, quint32(image.height() & 0xFF), 1);
        putLittleEndian(directory, 0, 1); // no palette
        putLittleEndian(directory, 0, 1);
        putLittleEndian(directory, 1, 2);  // planes
        putLittleEndian(directory, 32, 2); // bits per pixel
        putLittleEndian(directory, quint32(png.size()), 4);
        putLittleEndian(directory, firstImage + quint32(images.size()), 4);
        images += png;
    }
    QFile ico(QString::fromLocal8Bit(output));
    if (!ico.open(QIODevice::WriteOnly) ||
        ico.write(directory + images) != directory.size() + images.size()) {
        std::fprintf(stderr, "iconpng: cannot write %s\n", output);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 4 && QByteArray(argv[1]) == "--ico")
        return packIco(argv[2], argc - 3, argv + 3);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: iconpng INPUT OUTPUT.png [SIZE] | --ico OUTPUT.ico PNG...\n");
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
