#include "Application.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::SetTitle(QStringLiteral("Tolvanic Stopwatch"));
    TForm1 Form1;
    Form1.show();
    return QApplication::exec();
}
