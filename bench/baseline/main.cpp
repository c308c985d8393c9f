// A minimal Qt 6 Widgets stopwatch that does the visible work of ours and nothing more: a menu
// bar with three items, a 35-pixel bold display, and two independent 1000 ms timers, one
// putting a clock in the title bar and one advancing the count on the display and in the icon
// text. It counts from the start.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Stopwatch"));
    menu->addAction(QStringLiteral("Start"));
    menu->addAction(QStringLiteral("Stop"));
    menu->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
    auto *label = new QLabel(QStringLiteral("00:00:00"));
    QFont digits(QStringLiteral("Liberation Mono"));
    digits.setPixelSize(35);
    digits.setBold(true);
    label->setFont(digits);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    window.setCentralWidget(label);
    window.setWindowTitle(QStringLiteral("Stopwatch"));
    window.setWindowIconText(QStringLiteral("Elapsed: 00:00:00"));

    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &window, [&] {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale;
        window.setWindowTitle(locale.toString(now, QStringLiteral("dddd: ")) +
                              locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                              locale.toString(now.time(), QLocale::LongFormat));
    });
    clock.start(1000);

    int seconds = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, label, [&] {
        ++seconds;
        label->setText(
            QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
        window.setWindowIconText(QStringLiteral("Elapsed: ") + label->text());
    });
    // Half a period behind the clock, as when a user starts the count: timers that tick
    // together would share one burst of X traffic, which the stopwatch's never do.
    QTimer::singleShot(500, &tick, [&tick] { tick.start(1000); });

    window.resize(302, 182);
    window.show();
    return QApplication::exec();
}
