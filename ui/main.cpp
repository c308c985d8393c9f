#include "Application.h"
#include "SystemInfo.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::SetTitle(QStringLiteral("Tolvanic Stopwatch"));
    SystemInfo::OsVersion(); // the About box describes the system as it was at start-up
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
