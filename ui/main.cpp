#include "Application.h"
#include "ApplicationTitle.h"
#include "FileSizeSignal.h"
#include "NoDisplay.h"
#include "ProductInfo.h"
#include "QtSettings.h"
#include "SessionBus.h"
#include "SessionEnd.h"
#include "SystemInfo.h"
#include "Unit1.h"

#include <QApplication>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

/// Ends a start-up that failed before there was a window to show the error over.
int failedStart(const char *reason)
{
    std::fprintf(stderr, "%s: cannot start: %s\n", qPrintable(ProductExecutable()), reason);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Once the message loop runs, the handlers' guard shows every failure; before it, a failure
    // has no window to be shown in and must not reach std::terminate.
    try {
        ignoreFileSizeSignal(); // a save past the file size limit is a write error, not the end
        Application::choosePlatform();
        useOnlyTheGivenSessionBus();
        std::optional<NoDisplayGuard> noDisplay(std::in_place);
        QApplication app(argc, argv);
        noDisplay.reset();
        Application::endAtEveryQuit();
        Application::keysByPlace();
        endWithTheSession();
        keepNoQtSettings();
        // The application name is also the X window class that the desktop entry names.
        QApplication::setApplicationName(ProductExecutable());
        QApplication::setApplicationVersion(ProductVersion());
        // Lets desktops match the window to its entry, icon and name.
        QGuiApplication::setDesktopFileName(ProductAppId());
        ApplicationTitle application(QStringLiteral("Tolvanic Stopwatch"));
        Application::enterDocumentsIfAsked(QCoreApplication::arguments());
        SystemInfo::osVersion(); // the About box describes the system as it was at start-up
        TForm1 Form1(application);
        application.showMainWindow(launchShowCommand());
        return QApplication::exec();
    } catch (const std::exception &error) {
        return failedStart(error.what());
    } catch (...) {
        return failedStart("Unknown error");
    }
}
