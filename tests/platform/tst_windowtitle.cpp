#include "WindowTitle.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWidget>

// Xlib's macros clash with Qt's names; it comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

/// WM_NAME of `window` as the display server holds it, read over a connection of the test's
/// own so that reading flushes nothing of the program's.
QString serverWmName(Display *display, WId window)
{
    char *name = nullptr;
    if (!XFetchName(display, static_cast<Window>(window), &name) || !name)
        return {};
    const QString text = QString::fromLatin1(name);
    XFree(name);
    return text;
}

/// Waits for WM_NAME without running the event loop, which would flush the program's
/// connection and hide a title left behind in a buffer.
bool serverShows(Display *display, WId window, const QString &title)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        if (serverWmName(display, window) == title)
            return true;
        QThread::msleep(10);
    }
    qWarning("WM_NAME is '%s'", qPrintable(serverWmName(display, window)));
    return false;
}

/// Both icon names of `window` as the display server holds them: the legacy WM_ICON_NAME and
/// the modern _NET_WM_ICON_NAME, joined by " | ".
QString serverIconNames(Display *display, WId window)
{
    QString legacy;
    XTextProperty property{};
    if (XGetWMIconName(display, static_cast<Window>(window), &property) && property.value) {
        legacy = QString::fromLatin1(reinterpret_cast<const char *>(property.value),
                                     int(property.nitems));
        XFree(property.value);
    }
    QString modern;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, static_cast<Window>(window),
                           XInternAtom(display, "_NET_WM_ICON_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &items,
                           &after, &data) == Success &&
        data) {
        modern = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
        XFree(data);
    }
    return legacy + QStringLiteral(" | ") + modern;
}

} // namespace

class TestWindowTitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
    }
    void cleanup()
    {
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }

    void legacyTitleReachesTheServerAtOnce()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Stopwatch"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(serverShows(m_display, window.winId(), QStringLiteral("Stopwatch")));

        for (const char *title : {"Tuesday: 12/22/26 4:55:07 AM", "Elapsed: 01:02:03"}) {
            WindowTitle::set(window, QString::fromLatin1(title));
            QVERIFY2(serverShows(m_display, window.winId(), QString::fromLatin1(title)), title);
        }
    }

    void bothIconNamesReachTheServerAtOnce()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char *name : {"Elapsed: 00:00:00", "Elapsed: 01:02:03"}) {
            WindowTitle::setIconName(window, QString::fromLatin1(name));
            const QString both =
                QString::fromLatin1(name) + QStringLiteral(" | ") + QString::fromLatin1(name);
            // Without the event loop, which would flush the program's connection.
            QElapsedTimer waited;
            waited.start();
            while (serverIconNames(m_display, window.winId()) != both && waited.elapsed() < 2000)
                QThread::msleep(10);
            QCOMPARE(serverIconNames(m_display, window.winId()), both);
        }
    }

private:
    Display *m_display = nullptr;
};

QTEST_MAIN(TestWindowTitle)
#include "tst_windowtitle.moc"
