/*
 * Grabs the main window's check box twice, once with the focus and once without, and takes the
 * pixels that differ right of the box as the focus cue. The picture without focus also tells where
 * the box and the caption's letters lie. Against those bounds the cue must contrast with black,
 * keep off the letters, go round them and be dotted. The order matters: the palette is set before
 * the form is built, and the focused picture is taken before the focus is cleared.
 */
#include "ApplicationTitle.h"
#include "Unit1.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Relative luminance: each sRGB channel is made linear, then weighted by how bright the eye finds
// it. The weights add up to 1, so white gives 1 and black 0.
double luminance(QColor colour)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

/// The contrast ratio of a colour against black, as the accessibility guidelines reckon it.
double contrastOnBlack(QColor colour)
{
    // Black's luminance is 0, so the divisor is the constant 0.05: white gives 1.05 / 0.05 = 21,
    // and black itself gives 1.
    return (luminance(colour) + 0.05) / 0.05;
}

/// A palette as a high-contrast theme gives one: light text on black everywhere.
QPalette highContrast()
{
    QPalette palette;
    for (const auto role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        palette.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

/// The pixels of the check box that show against black, by column: the box first, then,
/// after a gap, the caption's letters.
struct CheckBoxPixels
{
    QImage image;

    // A ratio of 1.5 needs a luminance of 0.025, about a grey of 44 out of 255; fainter shades
    // count as background.
    bool shows(int x, int y) const { return contrastOnBlack(image.pixelColor(x, y)) >= 1.5; }
    bool columnShows(int x) const
    {
        for (int y = 0; y < image.height(); ++y)
            if (shows(x, y))
                return true;
        return false;
    }
    /// The columns of the box, the first run of columns that show.
    std::pair<int, int> box() const
    {
        // Both ends are inclusive. When nothing shows, both come out as the image's width, so
        // their difference is 0 and the caller's check on the box's size fails.
        int left = 0;
        while (left < image.width() && !columnShows(left))
            ++left;
        int right = left;
        while (right + 1 < image.width() && columnShows(right + 1))
            ++right;
        return {left, right};
    }
    /// What shows right of the box and its gap: the caption.
    QRect caption() const
    {
        int x = box().second + 1;
        while (x < image.width() && !columnShows(x))
            ++x;
        // Starts as a null rectangle and grows by each pixel that shows; with no caption it stays
        // null, of width 0.
        QRect found;
        for (int y = 0; y < image.height(); ++y)
            for (int column = x; column < image.width(); ++column)
                if (shows(column, y))
                    found |= QRect(column, y, 1, 1);
        return found;
    }
};

} // namespace

class FocusCueTest : public QObject
{
    Q_OBJECT

    std::optional<ApplicationTitle> application;
    std::unique_ptr<TForm1> form;

    CheckBoxPixels grabCheckBox() const
    {
        // The check box's geometry is in its parent's coordinates while grab() takes the form's,
        // so the parent's offset within the form is added.
        return {form->grab(form->CheckBox1->geometry().translated(
                               form->CheckBox1->parentWidget()->mapTo(form.get(), QPoint())))
                    .toImage()};
    }

private Q_SLOTS:
    void cleanup()
    {
        // The form was built from the application object, so it goes first. The palette is put
        // back so that one row's theme does not reach the next.
        form.reset();
        application.reset();
        QApplication::setPalette(QPalette());
    }

    void focusedBoxShowsADottedFrameAroundItsCaption_data()
    {
        QTest::addColumn<bool>("contrastTheme");
        QTest::newRow("the program's own colours") << false;
        QTest::newRow("a high-contrast palette") << true;
    }
    void focusedBoxShowsADottedFrameAroundItsCaption()
    {
        QFETCH(bool, contrastTheme);
        if (contrastTheme)
            QApplication::setPalette(highContrast());
        application.emplace(QStringLiteral("Tolvanic Stopwatch"));
        form = std::make_unique<TForm1>(*application);
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // From the start, as the keyboard found it: no Tab, no click.
        QCOMPARE(QApplication::focusWidget(), form->CheckBox1);
        const CheckBoxPixels focused = grabCheckBox();
        form->CheckBox1->clearFocus();
        QTRY_VERIFY(!form->CheckBox1->hasFocus());
        const CheckBoxPixels plain = grabCheckBox();

        const auto [boxLeft, boxRight] = plain.box();
        QVERIFY2(boxRight - boxLeft >= 8, "the box does not show against the window");
        const QRect letters = plain.caption();
        QVERIFY2(letters.width() > 20, "no caption shows beside the box");

        QRect cue;
        for (int y = 0; y < focused.image.height(); ++y) {
            // Starting right of the box keeps any change in the box itself out of the cue.
            for (int x = boxRight + 1; x < focused.image.width(); ++x) {
                const QColor pixel = focused.image.pixelColor(x, y);
                if (pixel == plain.image.pixelColor(x, y))
                    continue;
                // The letters are one bounding rectangle, so a cue pixel in a gap between two
                // letters fails as well.
                QVERIFY2(!letters.contains(x, y), "the cue crosses the letters");
                QVERIFY2(contrastOnBlack(pixel) >= 3.0,
                         qPrintable(QStringLiteral("a cue pixel %1 at %2,%3 against black")
                                        .arg(pixel.name())
                                        .arg(x)
                                        .arg(y)));
                cue |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(!cue.isEmpty(), "the focused box shows no cue around its caption");
        QVERIFY2(cue.left() < letters.left() && cue.right() > letters.right() &&
                     cue.top() < letters.top() && cue.bottom() > letters.bottom(),
                 "the cue does not go round the caption");
        // Dotted: along each edge, every other pixel.
        const auto cuePixel = [&](int x, int y) {
            return focused.image.pixelColor(x, y) != plain.image.pixelColor(x, y);
        };
        for (const int y : {cue.top(), cue.bottom()}) {
            int dots = 0;
            for (int x = cue.left(); x <= cue.right(); ++x) {
                // Two cue pixels side by side would make a solid line.
                QVERIFY2(!(cuePixel(x, y) && cuePixel(x + 1, y)), "the frame is not dotted");
                dots += cuePixel(x, y) ? 1 : 0;
            }
            // An edge 80 pixels wide must have at least 39 dots, one fewer than strict alternation
            // gives.
            QVERIFY2(dots >= cue.width() / 2 - 1, "an edge of the frame is missing");
        }
        for (const int x : {cue.left(), cue.right()}) {
            int dots = 0;
            for (int y = cue.top(); y <= cue.bottom(); ++y)
                dots += cuePixel(x, y) ? 1 : 0;
            QVERIFY2(dots >= cue.height() / 2 - 1, "a side of the frame is missing");
        }
    }
};

QTEST_MAIN(FocusCueTest)
#include "tst_focuscue.moc"
