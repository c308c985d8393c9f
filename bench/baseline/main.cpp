// A minimal Qt 6 Widgets window: a menu bar, one label and a 1000 ms timer.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()
        ->addMenu(QStringLiteral("&File"))
        ->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    auto *label = new QLabel(QStringLiteral("00:00:00"));
    window.setCentralWidget(label);
    int seconds = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, label, [&] {
        ++seconds;
        label->setText(
            QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
        window.setWindowIconText(QStringLiteral("Elapsed: ") + label->text());
    });
    timer.start(1000);
    window.resize(302, 182);
    window.show();
    return QApplication::exec();
}
