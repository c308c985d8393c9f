#include "About.h"
#include "ApplicationTitle.h"
#include "ControlSurface.h"
#include "FormatsStopwatch.h"
#include "GraphicControl.h"
#include "ModalDriver.h"
#include "Stopwatch.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

// Every text of the three windows whole and apart, in whatever face and at whatever scale the
// system gives: on Windows its "MS Sans Serif" bitmap face, run under Wine at 100 %, 125 %,
// 150 % and 200 % (tests/windows/test_layout_at_scales.py). The layouts were measured in a
// narrower face.

namespace {

// Windows' own US stamps, with their four-digit years: the widest of its formats.
const QString WideStamp = QStringLiteral("Date: 12/22/2026 Time: 10:59:59 PM");

QString seen(const QString &what, const QRect &at)
{
    return QStringLiteral("%1 at %2,%3 %4x%5 (scale %6)")
        .arg(what)
        .arg(at.x())
        .arg(at.y())
        .arg(at.width())
        .arg(at.height())
        .arg(QGuiApplication::primaryScreen()->devicePixelRatio());
}

/// The text of `label` shown whole, its width within the label, the label within `area`.
bool whole(const TextLabel *label, const QRect &area)
{
    const int width = QFontMetrics(label->drawnFont()).horizontalAdvance(label->text());
    const QRect at = label->bounds();
    const bool ok = label->shownText() == label->text() && width <= at.width() && area.contains(at);
    if (!ok)
        qWarning("%s: text %d wide", qPrintable(seen(label->text(), at)), width);
    return ok;
}

/// No two of the rectangles share a pixel.
bool apart(const QList<QPair<QString, QRect>> &named)
{
    for (qsizetype i = 0; i < named.size(); ++i)
        for (qsizetype j = i + 1; j < named.size(); ++j)
            if (named[i].second.intersects(named[j].second)) {
                qWarning("%s overlaps %s", qPrintable(seen(named[i].first, named[i].second)),
                         qPrintable(seen(named[j].first, named[j].second)));
                return false;
            }
    return true;
}

QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

/// The label's text in one line within it, the line not cut: no ellipsis, no letter outside.
bool wholeLine(const QLabel *label, const QString &line)
{
    const QFontMetrics metrics = label->fontMetrics();
    const bool ok = label->text() == line && metrics.horizontalAdvance(line) <= label->width() &&
                    metrics.height() <= label->height();
    if (!ok)
        qWarning("%s: text %d wide", qPrintable(seen(label->text(), label->geometry())),
                 metrics.horizontalAdvance(line));
    return ok;
}

/// The button's caption in one line inside its frame, where the style draws it.
bool wholeCaption(const QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QFontMetrics metrics = button->fontMetrics();
    const int width = metrics.horizontalAdvance(plain(option.text));
    const bool ok = width <= room.width() && metrics.height() <= room.height();
    if (!ok)
        qWarning("%s: text %d wide in %d", qPrintable(seen(button->text(), button->geometry())),
                 width, room.width());
    return ok;
}

} // namespace

class LayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // What the run is about, in its report.
        ApplicationTitle application(QStringLiteral("Tolvanic Stopwatch"));
        TForm1 form(application);
        qInfo("scale %g, the windows' text in %s",
              QGuiApplication::primaryScreen()->devicePixelRatio(),
              qPrintable(QFontInfo(form.CheckBox1->font()).family()));
    }

    void mainWindow()
    {
        ApplicationTitle application(QStringLiteral("Tolvanic Stopwatch"));
        TForm1 form(application);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect surface = form.surface()->rect();

        // Each word whole, on its own ellipse.
        const QPair<TextLabel *, EllipseShape *> words[] = {
            {form.Label1, form.Shape1}, {form.Label2, form.Shape2}, {form.Label4, form.Shape3}};
        for (const auto &[word, shape] : words)
            QVERIFY(whole(word, shape->bounds()));
        QVERIFY(whole(form.Label3, surface));

        // The check box's caption beside its box, within it and the window, clear of the count.
        const QCheckBox *check = form.CheckBox1;
        QVERIFY2(check->sizeHint().width() <= check->width(),
                 qPrintable(seen(QString::number(check->sizeHint().width()), check->geometry())));
        QVERIFY(check->fontMetrics().height() <= check->height());
        QVERIFY(surface.contains(check->geometry()));
        QVERIFY(apart({{QStringLiteral("Start"), form.Label1->bounds()},
                       {QStringLiteral("Stop"), form.Label2->bounds()},
                       {QStringLiteral("Reset"), form.Label4->bounds()},
                       {QStringLiteral("count"), form.Label3->bounds()},
                       {QStringLiteral("check box"), check->geometry()}}));

        // The menus: each heading and item with room for its caption and its key.
        const QMenuBar *bar = form.menuBar();
        for (QAction *heading : bar->actions()) {
            const int width = bar->fontMetrics().horizontalAdvance(plain(heading->text()));
            QVERIFY2(width <= bar->actionGeometry(heading).width(),
                     qPrintable(seen(heading->text(), bar->actionGeometry(heading))));
        }
        for (QMenu *menu : {form.Stopwatch1, form.Help1}) {
            for (QAction *item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QFontMetrics metrics = menu->fontMetrics();
                const int width =
                    metrics.horizontalAdvance(plain(item->text())) +
                    metrics.horizontalAdvance(item->shortcut().toString(QKeySequence::NativeText));
                const QRect at = menu->actionGeometry(item);
                QVERIFY2(width < at.width() && metrics.height() <= at.height(),
                         qPrintable(seen(item->text(), at)));
            }
        }
    }

    void aboutBox()
    {
        OsVersionInfo windows7;
        windows7.platformId = 2;
        windows7.major = 6;
        windows7.minor = 1;
        windows7.build = 7601;
        windows7.servicePack = QStringLiteral("Service Pack 1");
        const AboutServices services{[windows7] { return windows7; },
                                     [] { return quint64(24) << 30; },
                                     [](const QUrl &) { return true; }, QLatin1Char(',')};
        TAboutBox box(services);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QRect inside = box.rect();

        QList<QPair<QString, QRect>> rows;
        for (const TextLabel *label :
             {box.SKUName, box.Version, box.Notice, box.Label1, box.OS, box.Label3, box.PhysMem}) {
            QVERIFY(whole(label, inside));
            rows.append({label->text(), label->bounds()});
        }
        rows.append({QStringLiteral("rule"), box.Bevel1->bounds()});
        rows.append({QStringLiteral("OK"), box.OKButton->geometry()});
        QVERIFY(apart(rows));
        QVERIFY(inside.contains(box.OKButton->geometry()));
        QVERIFY(box.OKButton->fontMetrics().height() + 4 <= box.OKButton->height());
        // The layout's width, which holds "OK" in every face and at every scale.
        QCOMPARE(box.OKButton->width(), 75);
        QVERIFY(wholeCaption(box.OKButton));
        // The system line ends no further right than the rule above it.
        QVERIFY(box.OS->bounds().right() <= box.Bevel1->bounds().right());
    }

    void saveOptions()
    {
        // Made for those stamps: the dialog lays itself out for the widest its formats give.
        FormatsStopwatch formats(formatsOf(QStringLiteral("en_US"), QStringLiteral("M/d/yyyy")));
        const ApplicationTitle application(QStringLiteral("Tolvanic Stopwatch"));
        const std::unique_ptr<TfrmSaveOptions> dialog(
            Unit2::createSaveOptions(formats.stopwatch, application));
        QObject context;
        const QString started = QStringLiteral("Started: ") + WideStamp;
        const QString ended = QStringLiteral("Ended: ") + WideStamp;
        const auto came = whenModal<TfrmSaveOptions>(&context, [&](TfrmSaveOptions &shown) {
            const QRect inside = shown.rect();
            QList<QPair<QString, QRect>> parts;
            const QPair<QGroupBox *, QLineEdit *> groups[] = {
                {shown.GroupBox1, shown.txtfilename},
                {shown.GroupBox2, shown.txtprojectname},
                {shown.GroupBox3, shown.txtcomment}};
            for (const auto &[group, field] : groups) {
                const QFontMetrics metrics = group->fontMetrics();
                // The caption on the frame's top line, the field below it, both in the frame.
                QVERIFY(metrics.horizontalAdvance(group->title()) < field->width());
                QVERIFY2(field->y() > metrics.height() &&
                             field->geometry().bottom() < group->height() - 2,
                         qPrintable(seen(group->title(), field->geometry())));
                QVERIFY2(field->fontMetrics().height() + 4 <= field->height(),
                         qPrintable(seen(field->text(), field->geometry())));
                QVERIFY(inside.contains(group->geometry()));
                parts.append({group->title(), group->geometry()});
            }
            const QPushButton *browse = shown.Button1;
            QVERIFY(browse->fontMetrics().horizontalAdvance(browse->text()) + 4 <= browse->width());
            QVERIFY(shown.GroupBox1->rect().contains(browse->geometry()));
            QVERIFY(!browse->geometry().intersects(shown.txtfilename->geometry()));

            // The stamps whole, the second below the first one's letters, and Save clear of
            // both.
            QVERIFY(wholeLine(shown.lblStart, started));
            QVERIFY(wholeLine(shown.lblEnd, ended));
            QVERIFY(shown.lblEnd->y() >
                    shown.lblStart->y() + shown.lblStart->fontMetrics().ascent());
            const QPushButton *save = shown.BitBtn1;
            // The glyph, its gap and the caption, with a few pixels of the button's face around.
            QVERIFY(save->iconSize().width() + 4 +
                        save->fontMetrics().horizontalAdvance(save->text()) + 8 <=
                    save->width());
            QVERIFY(save->fontMetrics().height() + 4 <= save->height());
            QVERIFY(inside.contains(save->geometry()));
            parts.append({QStringLiteral("Save"), save->geometry()});
            // The stamps may share the rows of their leading with each other, with nothing else.
            for (const QLabel *stamp : {shown.lblStart, shown.lblEnd}) {
                const QRect inked(
                    stamp->pos(),
                    QSize(stamp->fontMetrics().horizontalAdvance(stamp->text()), stamp->height()));
                QVERIFY(inside.contains(inked));
                QVERIFY(apart(parts + QList<QPair<QString, QRect>>{{stamp->text(), inked}}));
            }
            shown.close();
        });
        dialog->ShowSaveOptions(WideStamp, WideStamp);
        QVERIFY(*came);
    }
};

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
