// The windows' texts in the bitmap face, drawn by Qt at the screen's scale, against GDI drawing
// the same words in the same face at the same size in the screen's pixels. Run under Wine at
// each of Windows' scales (tests/windows/test_layout_at_scales.py).
#include "Fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <windows.h>

namespace {

const QColor Ink(Qt::black);

// Every pixel black or white; the first other one found, as text.
QString greyOf(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel != qRgb(0, 0, 0) && pixel != qRgb(255, 255, 255))
                return QStringLiteral("grey %1 at %2,%3").arg(qGray(pixel)).arg(x).arg(y);
        }
    }
    return {};
}

// The black pixels, as a grey-scale image cut to their bounds: where the text starts in each
// rendering is no part of how it looks.
QImage inkOf(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    QImage ink = image.copy(bounds).convertToFormat(QImage::Format_Grayscale8);
    ink.setDevicePixelRatio(1);
    for (int y = 0; y < ink.height(); ++y) {
        uchar *line = ink.scanLine(y);
        for (int x = 0; x < ink.width(); ++x)
            line[x] = line[x] < 128 ? 0 : 255;
    }
    return ink;
}

QString picture(const QImage &ink)
{
    QString lines;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x)
            lines += ink.constScanLine(y)[x] ? u'.' : u'#';
        lines += u'\n';
    }
    return lines;
}

struct GdiText
{
    QImage image;
    int width = 0;
};

// What a Windows program gets asking for the face at 8 points, drawn with TextOutW.
GdiText gdiText(const QString &text)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    LOGFONTW face{};
    face.lfHeight = -MulDiv(8, dpi, 72);
    wcscpy_s(face.lfFaceName, L"MS Sans Serif");
    HFONT font = CreateFontIndirectW(&face);
    HGDIOBJ oldFont = SelectObject(dc, font);

    const auto *chars = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = int(text.size());
    SIZE extent{};
    GetTextExtentPoint32W(dc, chars, length, &extent);

    GdiText result;
    result.width = int(extent.cx);
    result.image = QImage(extent.cx + 8, extent.cy + 8, QImage::Format_RGB32);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = result.image.width();
    info.bmiHeader.biHeight = -result.image.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, result.image.width(), result.image.height()};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutW(dc, 4, 4, chars, length);
    GdiFlush();
    for (int y = 0; y < result.image.height(); ++y) {
        memcpy(result.image.scanLine(y),
               static_cast<const uchar *>(bits) + y * result.image.width() * 4,
               size_t(result.image.width()) * 4);
    }
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    return result;
}

// The text as a window at the screen's scale paints it: black on white, in device pixels.
QImage qtText(const QString &text, qreal scale)
{
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 8);
    QImage image((size * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Ink);
    painter.drawText(QPointF(4, 4 + metrics.ascent()), text);
    painter.end();
    return image;
}

} // namespace

class BitmapTextTest : public QObject
{
    Q_OBJECT

    qreal scale = 1;

private Q_SLOTS:
    void initTestCase()
    {
        scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        qInfo("scale %g, the windows' text in %s", scale,
              qPrintable(QFontInfo(textFont()).family()));
        if (QFontInfo(textFont()).family() != QLatin1String("MS Sans Serif"))
            QSKIP("no bitmap face here");
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        // The words of the windows and menus that showed letters apart when resampled.
        QTest::newRow("save log") << QStringLiteral("Save Log");
        QTest::newRow("reset") << QStringLiteral("Reset");
        QTest::newRow("esc") << QStringLiteral("Esc");
        QTest::newRow("caption") << QStringLiteral("Minimize on Start");
        QTest::newRow("sentence") << QStringLiteral(
            "The stopwatch was running: save the log before you exit?");
    }

    void text()
    {
        QFETCH(QString, text);
        const QImage drawn = qtText(text, scale);
        const QString grey = greyOf(drawn);
        QVERIFY2(grey.isEmpty(), qPrintable(grey + u'\n' + picture(inkOf(drawn))));

        if (scale != qRound(scale) || scale == 1) {
            // At the size in the screen's pixels: the strike GDI draws, pixel for pixel, and
            // the width the layouts reckon with is the one GDI gives.
            const GdiText gdi = gdiText(text);
            const QImage ink = inkOf(drawn);
            const QImage expected = inkOf(gdi.image);
            QVERIFY2(
                ink == expected,
                qPrintable(QStringLiteral("Qt:\n%1GDI:\n%2").arg(picture(ink), picture(expected))));
            // Logical advances hold 1/64 of a pixel: a long line may be reckoned a pixel off.
            const qreal width = QFontMetricsF(textFont()).horizontalAdvance(text) * scale;
            QVERIFY2(qAbs(width - gdi.width) < 1,
                     qPrintable(QStringLiteral("%1 against GDI's %2").arg(width).arg(gdi.width)));
        } else {
            // A whole scale draws each pixel of the strike as a square of whole pixels.
            const int factor = qRound(scale);
            const QImage ink = inkOf(drawn);
            QCOMPARE(ink.width() % factor, 0);
            QCOMPARE(ink.height() % factor, 0);
            const QImage strike = ink.scaled(ink.size() / factor);
            QCOMPARE(strike.scaled(ink.size()), ink);
        }
    }
};

QTEST_MAIN(BitmapTextTest)

#include "tst_bitmaptext_win.moc"
