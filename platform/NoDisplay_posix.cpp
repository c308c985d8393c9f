// Start-up without a window system on X11 and Wayland desktops, and the X display named.
#include "NoDisplay.h"

#include "ProductInfo.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler g_previous = nullptr;
std::vector<HeldMessage> g_held;

/// What a message of Qt's says about a window system it could not reach, or nothing: the
/// display it named, or that none was named.
QByteArray noDisplayReason(const QString &text)
{
    static const QLatin1String xcb("could not connect to display");
    const qsizetype at = text.indexOf(xcb);
    if (at >= 0) {
        const QString named = text.mid(at + xcb.size()).trimmed();
        if (!named.isEmpty())
            return "cannot open display " + named.toLocal8Bit();
    }
    if (at >= 0 || text.contains(QLatin1String("Failed to create wl_display")))
        return "no display (set DISPLAY or WAYLAND_DISPLAY)";
    return {};
}

void holdOrExit(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        g_held.push_back({type, QByteArray(context.category), text});
        return;
    }
    if (!text.contains(QLatin1String("no Qt platform plugin could be initialized"))) {
        g_previous(type, context, text);
        return;
    }
    // Otherwise Qt's own last word says what stood in the way, such as a missing plugin.
    QByteArray reason = g_held.empty() ? QByteArray("no window system")
                                       : g_held.back().text.section(u'\n', 0, 0).toLocal8Bit();
    for (const HeldMessage &message : g_held) {
        const QByteArray said = noDisplayReason(message.text);
        if (said.isEmpty())
            continue;
        reason = said;
        // A display that was named and failed says more than the Wayland tried after it.
        if (said.startsWith("cannot open display"))
            break;
    }
    std::fprintf(stderr, "%s: cannot open a window: %s\n", qPrintable(ProductExecutable()),
                 reason.constData());
    std::fflush(stderr);
    // Not an abort: nothing went wrong in the program, and there is nothing to clean up yet.
    std::_Exit(1);
}

} // namespace

QByteArray xDisplayName()
{
    return qgetenv("DISPLAY");
}

NoDisplayGuard::NoDisplayGuard()
{
    g_previous = qInstallMessageHandler(holdOrExit);
}

NoDisplayGuard::~NoDisplayGuard()
{
    qInstallMessageHandler(g_previous);
    for (const HeldMessage &message : g_held) {
        const char *category =
            message.category.isEmpty() ? "default" : message.category.constData();
        const QMessageLogContext context(nullptr, 0, nullptr, category);
        qt_message_output(message.type, context, message.text);
    }
    g_held.clear();
}
