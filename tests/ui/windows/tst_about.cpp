/*
 * Checks the About box from its text functions to its painted pixels: the system and memory lines,
 * the layout, the link's colour and clicks, the keys, what screen readers get and how the box
 * closes. Most tests build a TAboutBox on the services of a FakeSystem, so the figures are known
 * and addresses are recorded instead of opened; thisMachine() and the last test ask the real
 * system. The services point back into the FakeSystem, which therefore has to outlive its box.
 * Since exec() blocks, tests that use it first register with whenActive() what should happen once
 * the box is up.
 */
#include "About.h"
#include "AppError.h"
#include "ControlSurface.h"
#include "ModalDriver.h"
#include "ProductInfo.h"
#include "SystemInfo.h"
#include "SystemMessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFontInfo>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

const QColor White(255, 255, 255);
const QColor Aqua(0, 255, 255);
const QColor Black(0, 0, 0);

constexpr quint64 KiB = 1024;
constexpr quint64 MiB = 1024 * KiB;
constexpr quint64 GiB = 1024 * MiB;

/// A pixel of the client area that no control covers.
const QPoint Background(8, 8);

OsVersionInfo debianKernel()
{
    OsVersionInfo version;
    version.name = QStringLiteral("Linux");
    version.major = 6;
    version.minor = 1;
    version.servicePack = QStringLiteral("Debian GNU/Linux 12");
    return version;
}

/// The system as a test wants it: fixed answers, with the memory reads and URL requests counted.
struct FakeSystem
{
    OsVersionInfo os = debianKernel();
    quint64 memory = 64 * MiB;
    bool memoryFails = false;
    int memoryReads = 0;
    QList<QUrl> opened;

    // The functions read the fields at the time of the call, not now, so a test can change memory
    // or memoryFails between two boxes and the next box sees the new value.
    AboutServices services()
    {
        return {[this] { return os; },
                [this] {
                    // Counted before the throw, so a failed reading counts as well.
                    ++memoryReads;
                    if (memoryFails)
                        throw AppError(QStringLiteral("Memory status unavailable"));
                    return memory;
                },
                [this](const QUrl &url) {
                    opened.append(url);
                    return true;
                }};
    }
};

/// Calls `answer` with the next About box once it is up modally and the active window. Keys or a
/// close sent earlier reach a box that the system is still activating: under Wine, a box closed
/// in that moment leaves its exec() waiting for ever.
std::shared_ptr<bool> whenActive(QObject *context, const std::function<void(TAboutBox &)> &answer)
{
    // answer is copied into the poller's function because it runs after whenActive() has returned.
    // What answer itself captured by reference must still exist while the box is up.
    return whenModal<TAboutBox>(context, [answer](TAboutBox &box) {
        // A failed wait returns from this lambda only, before answer is called; the test function
        // itself goes on.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        answer(box);
    });
}

bool onWindows()
{
    return QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
}

// Counts exact matches only, so the blended pixels at the edges of smoothed letters count for no
// colour. The area is taken as image pixels, without scaling, and must lie inside the image.
// QRect's bottom() and right() are the last row and column themselves, hence <= in both loops.
int pixelsOf(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    }
    return count;
}

/// Where a named control, the button or the bare background lies on the client area.
QPoint pointOn(const TAboutBox &box, const QString &what)
{
    if (what == QLatin1String("background"))
        return Background;
    if (what == QLatin1String("OKButton"))
        return box.OKButton->geometry().center();
    const GraphicControl *controls[] = {box.Notice, box.Bevel1,  box.SKUName, box.Version,
                                        box.Label3, box.PhysMem, box.OS,      box.Label1};
    for (const GraphicControl *control : controls) {
        if (control->name() == what)
            return control->bounds().center();
    }
    // A name in a data table that matches no control ends the whole test program, as there is no
    // point that could be returned.
    qFatal("no such control");
}

/// The window system's own path: the event reaches the window and Qt routes it to the child.
void moveTo(TAboutBox &box, const QPoint &onSurface)
{
    // The point is given on the surface, while the window handle counts from the box's own corner,
    // so it is mapped first.
    QTest::mouseMove(box.windowHandle(), box.surface()->mapTo(&box, onSurface));
}

// The edge just past the last column. QRect::right() would be one less: a label at 18 with a width
// of 243 ends at 261, where right() says 260.
int rightEdge(const TextLabel *label)
{
    return label->bounds().left() + label->bounds().width();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row and fetches the columns by name and exact type. Each test builds its own fake and box, so no
// state passes from one to the next.
class AboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The cases here read the toolkit's message box; Windows gets the system's in its place.
        SystemMessageBox::useToolkitBoxes();
    }

    // Under Wine the box also hears where the real pointer is, and a fresh X server has it in
    // the middle of the screen, on the centred box: off it, the moves below are the only ones.
    void init() { QCursor::setPos(0, 0); }

    // A row without a name takes its family from platformId: 2 gives Windows NT, 1 gives Windows
    // 95 and 0 plain Windows. A name takes the family's place, and the platformId then no longer
    // matters.
    void showOSVersion_data()
    {
        QTest::addColumn<int>("platformId");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<quint32>("build");
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");

        QTest::newRow("NT with a service pack")
            << 2 << 4 << 0 << 1381u << QStringLiteral("Service Pack 3") << QString()
            << QStringLiteral("Windows NT 4.0 (Build 1381: Service Pack 3)");
        QTest::newRow("NT without a service pack")
            << 2 << 3 << 51 << 1057u << QString() << QString()
            << QStringLiteral("Windows NT 3.51 (Build 1057)");
        // The low 16 bits of this build are all zero, so cutting it as for Windows 95 would show 0
        // instead of 196608.
        QTest::newRow("NT build shown whole")
            << 2 << 5 << 0 << 0x00030000u << QString() << QString()
            << QStringLiteral("Windows NT 5.0 (Build 196608)");
        // The low half of 0x040A07CE is 0x07CE, which is 1998; the upper half must not reach the
        // text.
        QTest::newRow("95 shows the low 16 bits of the build")
            << 1 << 4 << 10 << 0x040A07CEu << QString() << QString()
            << QStringLiteral("Windows 95 4.10 (Build 1998)");
        // The low half, 0x0457, is 1111. The service pack text is not trimmed, so its own leading
        // space follows the one after the colon.
        QTest::newRow("95 with its service pack text")
            << 1 << 4 << 0 << 0x04000457u << QStringLiteral(" B") << QString()
            << QStringLiteral("Windows 95 4.0 (Build 1111:  B)");
        // With neither a family nor a name the bracket is left out altogether, even though a build
        // and a service pack are given.
        QTest::newRow("neither family: no build, no service pack")
            << 0 << 3 << 10 << 528u << QStringLiteral("ignored") << QString()
            << QStringLiteral("Windows 3.10");
        QTest::newRow("failed query")
            << 0 << 0 << 0 << 0u << QString() << QString() << QStringLiteral("Windows 0.0");
        QTest::newRow("Linux") << 0 << 6 << 1 << 0u
                               << QStringLiteral("Debian GNU/Linux 12 (bookworm)")
                               << QStringLiteral("Linux")
                               << QStringLiteral(
                                      "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))");
        QTest::newRow("named system without a distribution")
            << 0 << 5 << 15 << 90u << QString() << QStringLiteral("Linux")
            << QStringLiteral("Linux 5.15 (Build 90)");
        // The platformId of 1 would cut this build to 0 if it still counted; with a name set, all
        // of 65536 is shown.
        QTest::newRow("named system keeps its build whole")
            << 1 << 4 << 0 << 0x00010000u << QString() << QStringLiteral("Linux")
            << QStringLiteral("Linux 4.0 (Build 65536)");
    }

    void showOSVersion()
    {
        QFETCH(int, platformId);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(quint32, build);
        QFETCH(QString, servicePack);
        QFETCH(QString, name);
        QFETCH(QString, text);

        OsVersionInfo version;
        version.platformId = platformId;
        version.major = major;
        version.minor = minor;
        version.build = build;
        version.servicePack = servicePack;
        version.name = name;
        QCOMPARE(ShowOSVersion(version), text);
    }

    // The column whole tells whether the line is expected to be shown uncut. The plain string
    // literals become QStrings in the table, which is the type their columns need.
    void osLineStaysInTheBox_data()
    {
        QTest::addColumn<QString>("name"); // empty: the Windows NT family
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("servicePack");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("whole");

        const QString kernel = QStringLiteral("Linux");
        QTest::newRow("Debian") << kernel << 6 << 18 << 44 << "Debian GNU/Linux 12"
                                << "Linux 6.18 (Build 44: Debian GNU/Linux 12)" << true;
        QTest::newRow("openSUSE") << kernel << 6 << 18 << 44 << "openSUSE Tumbleweed 20241211"
                                  << "Linux 6.18 (Build 44: openSUSE Tumbleweed 20241211)" << true;
        const QString absurd = QStringLiteral(
            "The Extraordinarily Long Named Distribution Of Somebody's Basement Lab 2026.12");
        // The explicit QString matters where + builds a QStringBuilder expression: such an object
        // is not of the column's type.
        QTest::newRow("an absurdly long NAME")
            << kernel << 6 << 18 << 44 << absurd
            << QString(QStringLiteral("Linux 6.18 (Build 44: ") + absurd + QLatin1Char(')'))
            << false;
        QTest::newRow("Windows 11") << QString() << 10 << 0 << 22631 << QString()
                                    << "Windows NT 10.0 (Build 22631)" << true;
        QTest::newRow("Windows 7 with its service pack, as Wine reports")
            << QString() << 6 << 1 << 7601 << "Service Pack 1"
            << "Windows NT 6.1 (Build 7601: Service Pack 1)" << true;
    }

    /// Also run at twice the scale.
    void osLineStaysInTheBox()
    {
        QFETCH(QString, name);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, build);
        QFETCH(QString, servicePack);
        QFETCH(QString, line);
        QFETCH(bool, whole);
        // Whole as Linux draws the stand-in face; Windows draws it wider, and never shows it.
        if (onWindows() && qstrcmp(QTest::currentDataTag(), "openSUSE") == 0)
            QSKIP("A Linux distribution's name: Linux's own line");

        FakeSystem fake;
        fake.os.name = name;
        // Set for every row, but it decides the text only in the rows without a name, which then
        // read "Windows NT".
        fake.os.platformId = 2;
        fake.os.major = major;
        fake.os.minor = minor;
        fake.os.build = quint32(build);
        fake.os.servicePack = servicePack;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        // The label keeps the complete line as its text and its accessible description even when
        // the painted one is cut, so a screen reader loses nothing.
        QCOMPARE(box.OS->text(), line);
        QCOMPARE(box.OS->accessible().description, line);
        if (whole) {
            QCOMPARE(box.OS->shownText(), line);
        } else {
            QVERIFY(box.OS->shownText().endsWith(QChar(0x2026)));
            // Cut after a whole word, not inside one.
            const QString kept = box.OS->shownText().chopped(1);
            // The character that follows the kept part in the full line has to be a space. "Linux
            // 6.18 (Build 44: The" passes, since a space comes next; ending in "Extraord" would
            // fail on the "i" behind it.
            QVERIFY2(line.startsWith(kept) && !kept.endsWith(QLatin1Char(' ')) &&
                         line.at(kept.size()) == QLatin1Char(' '),
                     qPrintable(kept));
        }
        // A long line widens the box, up to one and a half times the layout's width.
        QVERIFY(box.OS->bounds().right() < box.width());
        // The limit is 282 + 141 = 423 pixels, which is why the absurd name has to be cut rather
        // than widen the box further.
        QVERIFY(box.width() <= 282 + 282 / 2);

        // What is painted: the rightmost lit pixel of the line's row, in the box's pixels.
        const QImage picture = box.surface()->grab().toImage();
        // The picture is in device pixels and the bounds are in the box's, so the rows are
        // multiplied by the scale and the result is divided by it again.
        const qreal scale = picture.devicePixelRatio();
        const QRect row = box.OS->bounds();
        int rightmost = -1;
        // At a scale of 2, a row from 150 to 162 is read from 300 up to and including 325. All
        // columns are searched, not just the label's, so that ink painted beyond the label is
        // found too. The threshold leaves out the black background and the faintest edges of the
        // letters.
        for (int y = int(row.top() * scale); y < int((row.bottom() + 1) * scale); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qGray(picture.pixel(x, y)) > 64)
                    rightmost = qMax(rightmost, x);
        // The start value of -1 would remain if nothing had been painted, and the checks below
        // would then pass on an empty line.
        QVERIFY(rightmost > 0);
        // The index of the last lit pixel plus one is the edge behind it: 519 at a scale of 2
        // gives 260.
        const qreal end = (rightmost + 1) / scale;
        QVERIFY2(end <= box.width(), qPrintable(QString::number(end)));
        // right() is the rule's last column, so one is added to compare one edge with another.
        QVERIFY2(end <= box.Bevel1->bounds().right() + 1, qPrintable(QString::number(end)));
    }

    // The count is divided by 1024 and the rest dropped, then grouped in threes: 64 MiB is 65536
    // KB, shown as "65,536 KB".
    void memoryText_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("text");

        const QChar comma = QLatin1Char(',');
        QTest::newRow("64 MiB") << 64 * MiB << comma << QStringLiteral("65,536 KB");
        QTest::newRow("512 KiB: three digits, no separator")
            << 512 * KiB << comma << QStringLiteral("512 KB");
        QTest::newRow("2 GiB") << 2 * GiB << comma << QStringLiteral("2,097,152 KB");
        // One byte short of 4 GiB is 4194303 full kilobytes and 1023 bytes, and those bytes must
        // not round it up.
        QTest::newRow("4 GiB - 1 byte: the remainder is dropped")
            << 4 * GiB - 1 << comma << QStringLiteral("4,194,303 KB");
        // 4 GiB is the first count that 32 bits cannot hold; cut to 32 bits it would come out as
        // nothing.
        QTest::newRow("4 GiB does not wrap") << 4 * GiB << comma << QStringLiteral("4,194,304 KB");
        QTest::newRow("24 GiB") << 24 * GiB << comma << QStringLiteral("25,165,824 KB");
        QTest::newRow("1 KiB") << KiB << comma << QStringLiteral("1 KB");
        // A quotient of zero gives no digit at all, only the space and the unit.
        QTest::newRow("below 1 KiB shows no digits") << KiB - 1 << comma << QStringLiteral(" KB");
        QTest::newRow("nothing") << quint64(0) << comma << QStringLiteral(" KB");
        // All 64 bits set, divided by 1024, leaves 2 to the power of 54 less one. It is the
        // longest text a count can give, with six separators.
        QTest::newRow("largest count")
            << ~quint64(0) << comma << QStringLiteral("18,014,398,509,481,983 KB");
        QTest::newRow("regional separator")
            << 64 * MiB << QChar(QLatin1Char('.')) << QStringLiteral("65.536 KB");
    }

    void memoryText()
    {
        QFETCH(quint64, bytes);
        QFETCH(QChar, separator);
        QFETCH(QString, text);

        // The leading :: is needed because this method has the same name and would hide the free
        // function.
        QCOMPARE(::memoryText(bytes, separator), text);
    }

    void thisMachine()
    {
        const OsVersionInfo &version = SystemInfo::osVersion();
        const QString numbers = QString::number(version.major) % QLatin1Char('.') %
                                QString::number(version.minor) % QLatin1Char('.') %
                                QString::number(version.build);
        // Only the start is compared, because a kernel release can go on after its numbers:
        // "6.1.0-18-amd64" begins with "6.1.0".
        QVERIFY2(QSysInfo::kernelVersion().startsWith(numbers),
                 qPrintable(QSysInfo::kernelVersion() % QStringLiteral(" read as ") % numbers));
        if (onWindows()) {
            // The system's own query: no name of its own, the NT family.
            QCOMPARE(version.name, QString());
            QCOMPARE(version.platformId, 2);
            // section() keeps the first two parts, so "10.0.22631" gives "10.0". The expected
            // start ends before the build number, which leaves the rest of the line open.
            const QString shown = QStringLiteral("Windows NT ") %
                                  numbers.section(QLatin1Char('.'), 0, 1) %
                                  QStringLiteral(" (Build ");
            QVERIFY2(ShowOSVersion(version).startsWith(shown), qPrintable(ShowOSVersion(version)));
            // QSKIP leaves the function here, after the checks of the version have run, so what
            // follows applies to the other systems only.
            QSKIP("The memory: Wine rounds the kernel's figure; the platform tests compare them");
        }
        // The name is written "Linux" while Qt reports the kernel type in lower case.
        QCOMPARE(version.name.toLower(), QSysInfo::kernelType());
        QCOMPARE(version.servicePack, SystemInfo::distributionName());

        // The kernel states the same total in /proc/meminfo, already in kilobytes.
        QFile meminfo(QStringLiteral("/proc/meminfo"));
        QVERIFY(meminfo.open(QIODevice::ReadOnly));
        const QRegularExpression total(QStringLiteral(R"(MemTotal:\s+(\d+) kB)"));
        const QRegularExpressionMatch match = total.match(QString::fromLatin1(meminfo.readAll()));
        QVERIFY(match.hasMatch());
        const quint64 bytes = SystemInfo::totalPhysicalMemory();
        // The integer division brings the bytes to the kernel's unit. The figures have to agree
        // exactly, with no tolerance.
        QCOMPARE(bytes / 1024, match.captured(1).toULongLong());
    }

    void figuresAtCreation_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("memory");

        QTest::newRow("64 MiB") << 64 * MiB << QStringLiteral("65,536 KB");
        QTest::newRow("24 GiB") << 24 * GiB << QStringLiteral("25,165,824 KB");
        // 100 bytes are less than a kilobyte, so the box shows the unit without a digit, the same
        // as memoryText() gives for it.
        QTest::newRow("below 1 KiB") << quint64(100) << QStringLiteral(" KB");
    }

    void figuresAtCreation()
    {
        QFETCH(quint64, bytes);
        QFETCH(QString, memory);

        FakeSystem fake;
        fake.memory = bytes;
        // The box is never shown: its texts and their places must be ready when the constructor
        // returns.
        const TAboutBox box(fake.services());
        QCOMPARE(box.PhysMem->text(), memory);
        // At the right edge, where the layout has it; a box grown for a wider face keeps it
        // as far from the box's edge.
        QCOMPARE(rightEdge(box.PhysMem), box.width() - 21);
        QCOMPARE(box.OS->text(), QStringLiteral("Linux 6.1 (Build 0: Debian GNU/Linux 12)"));
        QCOMPARE(box.OS->bounds().left(), 18);
    }

    void everyBoxReadsTheMemoryAgain()
    {
        FakeSystem fake;
        const TAboutBox first(fake.services());
        // One reading per box, no more. The count would also reveal a figure that is cached
        // between boxes, since it would then stay at 1 below.
        QCOMPARE(fake.memoryReads, 1);

        fake.memory = 24 * GiB;
        const TAboutBox second(fake.services());
        QCOMPARE(fake.memoryReads, 2);
        QCOMPARE(second.PhysMem->text(), QStringLiteral("25,165,824 KB"));
        QCOMPARE(second.OS->text(), first.OS->text());
        // Wider text, the same distance from the box's right edge.
        QVERIFY(second.PhysMem->bounds().width() > first.PhysMem->bounds().width());
        // The distance is compared instead of the position, because the longer figure may come
        // with a box of another width. Together with the wider bounds above, it shows that the
        // text grows to the left.
        QCOMPARE(second.width() - rightEdge(second.PhysMem),
                 first.width() - rightEdge(first.PhysMem));
    }

    // Looks at the box as a window: title, size, buttons, font, focus and the painted rule. It
    // waits for activation and not just exposure, because the focus is checked as well.
    void window()
    {
        FakeSystem fake;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        QCOMPARE(box.windowTitle(), QStringLiteral("About Tolvanic Stopwatch"));
        // The layout's size where its texts fit, as in the stand-in face; larger to hold a wider
        // face whole.
        if (onWindows())
            QVERIFY(box.width() >= 282 && box.height() >= 206);
        else
            QCOMPARE(box.size(), QSize(282, 206));
        // Equal limits leave the user no way to resize the box.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(box.surface()->geometry(), box.rect());
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        // The face the text is drawn in: the layout's face, where installed, or its stand-in.
        QCOMPARE(QFontInfo(box.OKButton->font()).family(),
                 onWindows() ? QStringLiteral("MS Sans Serif") : QStringLiteral("Carlito"));
        QCOMPARE(box.OKButton->font().pointSize(), 8);
        QVERIFY(box.OKButton->isDefault());

        // The button is the only control that takes the focus.
        QCOMPARE(QApplication::focusWidget(), box.OKButton);
        // Tab goes round the controls that accept the focus; with just one of them it comes back
        // to the same button.
        QTest::keyClick(box.windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box.OKButton);

        // Black background; the rule is a shadow line over a highlight line, 251 wide in the
        // layout, at 102 (lower where a taller face moves it), and as much wider as the box.
        const QImage picture = box.surface()->grab().toImage();
        const QRgb shadow = QGuiApplication::palette().color(QPalette::Dark).rgb();
        const QRgb highlight = QGuiApplication::palette().color(QPalette::Light).rgb();
        const int top = box.Bevel1->bounds().top();
        // The rule starts at 18 and is 251 wide, so its last column is 268 in the layout. A box of
        // 300 moves that to 286.
        const int right = 268 + box.width() - 282;
        if (!onWindows())
            QCOMPARE(top, 102);
        // The positions in the box are used directly as pixels of the picture here, so this part
        // counts on a scale of 1.
        QCOMPARE(picture.pixel(Background), Black.rgb());
        QCOMPARE(picture.pixel(18, top), shadow);
        QCOMPARE(picture.pixel(right, top), shadow);
        QCOMPARE(picture.pixel(18, top + 1), highlight);
        QCOMPARE(picture.pixel(right, top + 1), highlight);
        // One pixel to the left, right, above and below must still be background, which fixes the
        // rule at two rows and at exactly these columns.
        for (const QPoint &outside :
             {QPoint(17, top), QPoint(right + 1, top), QPoint(100, top - 1), QPoint(100, top + 2)})
            QCOMPARE(picture.pixel(outside), Black.rgb());
    }

    /// Also run at twice the scale.
    void okButtonAtItsPlace()
    {
        FakeSystem fake;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        // The layout's place and size, not the style's wider default; in a box grown for a
        // wider face, as far from its right and bottom edges as in the layout.
        const QRect ok = box.OKButton->geometry();
        QCOMPARE(ok.size(), QSize(75, 25));
        // In the layout's 282 by 206 this is (188, 167), which leaves 19 pixels to the right of
        // the button and 14 below it. Each pixel the box gains moves the button by one.
        QCOMPARE(ok.topLeft(), QPoint(188 + box.width() - 282, 167 + box.height() - 206));
        // "OK" whole inside the button's frame, where the style draws its text.
        QStyleOptionButton option;
        // initFrom() takes over the widget's rectangle, state and font, but nothing particular to
        // a button, so text and features are set by hand. A style may keep extra room for a
        // default button, and this one is the default.
        option.initFrom(box.OKButton);
        option.text = box.OKButton->text();
        option.features = QStyleOptionButton::DefaultButton;
        const QRect room = box.OKButton->style()->subElementRect(QStyle::SE_PushButtonContents,
                                                                 &option, box.OKButton);
        const QFontMetrics metrics = box.OKButton->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(option.text) <= room.width(),
                 qPrintable(QString::number(room.width())));
        QVERIFY2(metrics.height() <= room.height(), qPrintable(QString::number(room.height())));
    }

    // The link turns aqua when the pointer comes onto it. Only the bare background turns it white
    // again; moving on to another control leaves it aqua.
    void linkColour_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("on the link") << QStringLiteral("Label1") << Aqua;
        QTest::newRow("on the bare background") << QStringLiteral("background") << White;
        QTest::newRow("on the product name") << QStringLiteral("SKUName") << Aqua;
        QTest::newRow("on the notice") << QStringLiteral("Notice") << Aqua;
        QTest::newRow("on the memory figure") << QStringLiteral("PhysMem") << Aqua;
        QTest::newRow("on the rule") << QStringLiteral("Bevel1") << Aqua;
        QTest::newRow("on the button") << QStringLiteral("OKButton") << Aqua;
    }

    void linkColour()
    {
        QFETCH(QString, then);
        QFETCH(QColor, colour);

        FakeSystem fake;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // White before the first move, so the aqua below can only come from the pointer.
        QCOMPARE(box.Label1->color(), White);

        // Two pixels inside the corner and not at the centre, so that the row "on the link" still
        // makes a real move when it goes on to the centre.
        moveTo(box, box.Label1->bounds().topLeft() + QPoint(2, 2));
        QCOMPARE(box.Label1->color(), Aqua);
        moveTo(box, pointOn(box, then));
        QCOMPARE(box.Label1->color(), colour);

        const QImage picture = box.surface()->grab().toImage();
        const QColor other = colour == Aqua ? White : Aqua;
        // The property alone could change without a repaint, so the picture is searched too: the
        // expected colour must be there and the other one gone.
        QVERIFY(pixelsOf(picture, box.Label1->bounds(), colour) > 0);
        QCOMPARE(pixelsOf(picture, box.Label1->bounds(), other), 0);
    }

    // The first box is destroyed with its link still aqua. The second must not inherit that, so
    // the colour has to belong to the box and not to something shared.
    void everyBoxStartsWithAWhiteLink()
    {
        FakeSystem fake;
        {
            TAboutBox box(fake.services());
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            moveTo(box, box.Label1->bounds().center());
            QCOMPARE(box.Label1->color(), Aqua);
        }
        const TAboutBox next(fake.services());
        QCOMPARE(next.Label1->color(), White);
    }

    // A request needs the left button both pressed and released on the link. If either half
    // happens elsewhere, or with the right button, nothing is opened.
    void linkClick_data()
    {
        QTest::addColumn<QString>("pressOn");
        QTest::addColumn<QString>("releaseOn");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("requests");

        const QString link = QStringLiteral("Label1");
        QTest::newRow("click on the link") << link << link << Qt::LeftButton << false << 1;
        QTest::newRow("double click asks once") << link << link << Qt::LeftButton << true << 1;
        QTest::newRow("right click") << link << link << Qt::RightButton << false << 0;
        QTest::newRow("pressed on the link, released off it")
            << link << QStringLiteral("background") << Qt::LeftButton << false << 0;
        QTest::newRow("pressed off the link, released on it")
            << QStringLiteral("background") << link << Qt::LeftButton << false << 0;
        QTest::newRow("click on another label")
            << QStringLiteral("Version") << QStringLiteral("Version") << Qt::LeftButton << false
            << 0;
    }

    void linkClick()
    {
        QFETCH(QString, pressOn);
        QFETCH(QString, releaseOn);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, doubleClick);
        QFETCH(int, requests);

        FakeSystem fake;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QWindow *window = box.windowHandle();
        const QPoint pressAt = box.surface()->mapTo(&box, pointOn(box, pressOn));
        const QPoint releaseAt = box.surface()->mapTo(&box, pointOn(box, releaseOn));
        if (doubleClick) {
            // This call sends its own presses and releases at one point, so releaseAt is not used.
            // The two clicks together may ask for the address just once.
            QTest::mouseDClick(window, button, {}, pressAt);
        } else {
            QTest::mousePress(window, button, {}, pressAt);
            // The pointer travels to the release point first, as a real one would, so the box sees
            // the move while the button is held.
            QTest::mouseMove(window, releaseAt);
            QTest::mouseRelease(window, button, {}, releaseAt);
        }

        QCOMPARE(fake.opened.size(), requests);
        for (const QUrl &url : fake.opened)
            QCOMPARE(url, QUrl(ProductWebAddress()));
        // Following the link must not close the box.
        QVERIFY(box.isVisible());
    }

    void readByScreenReaders()
    {
        FakeSystem fake;
        TAboutBox box(fake.services());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAccessibleInterface *client = QAccessible::queryAccessibleInterface(box.surface());
        QVERIFY(client);
        // Every painted text, in the order of the layout; the rule is not there.
        QStringList read;
        QAccessibleInterface *link = nullptr;
        // Each child has to offer a text interface whose content equals its name. The role and the
        // name are joined into one string, so that a single list comparison checks roles, texts
        // and order at once.
        for (int i = 0; i < client->childCount(); ++i) {
            QAccessibleInterface *child = client->child(i);
            QAccessibleTextInterface *text = child->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), child->text(QAccessible::Name));
            read.append(QString::number(int(child->role()), 16) + QLatin1Char('|') +
                        child->text(QAccessible::Name));
            if (child->role() == QAccessible::Link)
                link = child;
        }
        // The return type is spelled out so that a real QString is returned. If + builds a
        // QStringBuilder expression, that object would refer to temporaries already gone.
        const auto row = [](QAccessible::Role role, const QString &text) -> QString {
            return QString::number(int(role), 16) + QLatin1Char('|') + text;
        };
        const QStringList expected{
            row(QAccessible::StaticText, box.Notice->text()),
            row(QAccessible::StaticText, QStringLiteral("Tolvanic Stopwatch")),
            row(QAccessible::StaticText, QStringLiteral("Version 1.0")),
            row(QAccessible::StaticText, QStringLiteral("Memory Available to Windows:")),
            row(QAccessible::StaticText, QStringLiteral("65,536 KB")),
            row(QAccessible::StaticText, ShowOSVersion(fake.os)),
            row(QAccessible::Link, ProductWebAddress()),
        };
        QCOMPARE(read, expected);

        // The link's action opens the address, as a click does; the box is the modal window
        // and the press is its own.
        QVERIFY(link && link->actionInterface());
        // Exactly one action is offered, the press; a second one would fail here.
        QCOMPARE(link->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(fake.opened, QList<QUrl>{QUrl(ProductWebAddress())});
    }

    // toTheBox tells where the key goes: false sends it to the window, which passes it to the
    // button with the focus, and true sends it straight to the box.
    void keys_data()
    {
        QTest::addColumn<bool>("toTheBox");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("closes");

        // The columns hold Qt::KeyboardModifiers, so single modifiers are converted in the rows
        // below: a bare Qt::ShiftModifier is of the enum's type and would not match.
        const Qt::KeyboardModifiers none;
        QTest::newRow("Enter") << false << Qt::Key_Return << none << true;
        // The keypad's own flag comes with this key and must not count as a held modifier. Ctrl
        // added to it does count, as a later row shows.
        QTest::newRow("keypad Enter")
            << false << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
        // Esc has to end in Accepted, like a click on OK, and not in the Rejected that a QDialog
        // gives by itself.
        QTest::newRow("Esc presses OK") << false << Qt::Key_Escape << none << true;
        QTest::newRow("Shift+Esc")
            << false << Qt::Key_Escape << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Enter")
            << false << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
        QTest::newRow("Shift+Enter")
            << false << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Enter")
            << false << Qt::Key_Return << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Ctrl+keypad Enter")
            << false << Qt::Key_Enter
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << false;
        QTest::newRow("Esc to the box without focus") << true << Qt::Key_Escape << none << true;
        QTest::newRow("Shift+Esc to the box without focus")
            << true << Qt::Key_Escape << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    }

    void keys()
    {
        QFETCH(bool, toTheBox);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, closes);

        // Any value other than Accepted, which is 1, and Rejected, which is 0, so the result shows
        // whether the key or the test ended the box.
        constexpr int StillOpen = 42;
        FakeSystem fake;
        TAboutBox box(fake.services());
        bool openAfterKey = false;
        // Registered before exec(), which does not return until the box is closed. The captured
        // locals live on during that call.
        whenActive(&box, [&](TAboutBox &shown) {
            if (toTheBox)
                QTest::keyClick(&shown, key, modifiers);
            else
                QTest::keyClick(shown.windowHandle(), key, modifiers);
            openAfterKey = shown.isVisible();
            // A key that rightly does nothing would leave exec() waiting, so the test ends the box
            // itself.
            if (openAfterKey)
                shown.done(StillOpen);
        });
        const int result = box.exec();
        // Both are compared because a box could close with the wrong result: the first tells
        // whether the key closed it, the second how.
        QCOMPARE(openAfterKey, !closes);
        QCOMPARE(result, closes ? int(QDialog::Accepted) : StillOpen);
    }

    // Closing the window gives Rejected, in contrast to Esc, which counts as OK.
    void closeBoxCancels()
    {
        FakeSystem fake;
        TAboutBox box(fake.services());
        whenActive(&box, [](TAboutBox &shown) { shown.windowHandle()->close(); });
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QVERIFY(!box.isVisible());
    }

    void failingMemoryReadingIsReportedAndTheBoxShown()
    {
        FakeSystem fake;
        fake.memoryFails = true;
        // The error comes up while the box is being constructed, so the poller needs an owner that
        // exists before the box does.
        QObject context;
        MessageBoxSeen error;
        // The answer has to be registered before the constructor runs, as the constructor waits in
        // the message box until OK is clicked.
        const auto came = answerMessageBox(&context, error, clicking(QMessageBox::Ok));
        TAboutBox box(fake.services());
        QVERIFY(*came);
        // The exception's text has no full stop; the message shown to the user gains one.
        QCOMPARE(error.text, QStringLiteral("Memory status unavailable."));
        QCOMPARE(box.OS->text(), QStringLiteral("Linux 6.1 (Build 0: Debian GNU/Linux 12)"));
        // A plain "0" without a unit marks the failed reading. A memory of zero bytes would read "
        // KB" instead.
        QCOMPARE(box.PhysMem->text(), QStringLiteral("0"));
        // This is the layout's width of 282 less the usual 21, so the text keeps its place after
        // the failure.
        QCOMPARE(rightEdge(box.PhysMem), 261);

        // The failure must not spoil the box: it still opens modally and still closes with Enter.
        bool shown = false;
        whenActive(&box, [&](TAboutBox &modal) {
            shown = modal.isVisible();
            QTest::keyClick(modal.windowHandle(), Qt::Key_Return);
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        QVERIFY(shown);
    }

    void showAboutBoxShowsTheRealSystemModallyAndDestroysTheBox()
    {
        // Becomes null by itself when the box is destroyed, so the check after the call never
        // touches a dead object.
        QPointer<TAboutBox> shown;
        Qt::WindowModality modality = Qt::NonModal;
        QPoint centre;
        QPoint screenCentre;
        QString os;
        QString memory;
        QObject context;
        // ShowAboutBox() destroys the box before it returns, so all that is compared later is
        // copied out here while it is up. Esc then ends the call.
        const auto answered = whenActive(&context, [&](TAboutBox &box) {
            shown = &box;
            modality = box.windowModality();
            centre = box.frameGeometry().center();
            screenCentre = box.screen()->availableGeometry().center();
            os = box.OS->text();
            memory = box.PhysMem->text();
            QTest::keyClick(box.windowHandle(), Qt::Key_Escape);
        });
        // Not the comma of the fallback settings: the box groups with the separator it is given.
        ShowAboutBox(QLatin1Char('.'), nullptr);
        QVERIFY(*answered);
        // Null would also be the value if no box had come up at all; the check of answered before
        // it rules that out.
        QVERIFY(shown.isNull());
        QCOMPARE(modality, Qt::ApplicationModal);
        // The frame is centred on the work area, not on the whole screen, so a task bar shifts the
        // expected point.
        QCOMPARE(centre, screenCentre);
        // A wiring check: the texts come from the functions whose results the tables above check;
        // what matters here is that the box shows the real system's figures through them.
        QCOMPARE(os, ShowOSVersion(SystemInfo::osVersion()));
        // The memory is read a second time for this comparison. The full stop shows that the
        // separator passed in reached the text.
        QCOMPARE(memory, ::memoryText(SystemInfo::totalPhysicalMemory(), QLatin1Char('.')));
    }
};

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
