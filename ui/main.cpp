#include "Application.h"
#include "SystemInfo.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Application::ChoosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolvanic-stopwatch"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANIC_VERSION));
    // Lets desktops match the window to its entry, icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tolvanic.Stopwatch"));
    Application::SetTitle(QStringLiteral("Tolvanic Stopwatch"));
    SystemInfo::OsVersion(); // the About box describes the system as it was at start-up
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
