/*
 * Checks that regional settings follow the locale variables of the environment, each category by
 * its own order of precedence. One data-driven test hands a made-up table of variables and a fixed
 * list of installed locales to `fromEnvironment`, so its rows need nothing of the machine. The
 * other tests call `read` on the real process environment. That environment is shared by the whole
 * run, so its variables are recorded once at the start and put back after each test. Results are
 * mostly judged by the texts a fake clock gives with them.
 */
#include "ClockTexts.h"
#include "FakeClock.h"
#include "LocaleSettings.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

/// "NAME=value NAME=value …" as a table of variables; a bare "NAME=" is set and empty.
QHash<QString, QString> variables(const QString &environment)
{
    // Each assignment is cut at its first '=', so a value may hold further ones, but not a blank.
    // A name that occurs twice keeps its last value.
    QHash<QString, QString> table;
    // Skipping empty parts makes an empty string an empty table, as the row "nothing set" needs.
    for (const QString &assignment : environment.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        table.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
    return table;
}

/// The stamp, the caption and the memory separator that `settings` give at 15:07:45 on
/// Tuesday, 21 December 1999.
QStringList shownWith(const RegionalSettings &settings)
{
    const FakeClock clock;
    const ClockTexts texts(clock, [settings] { return settings; });
    return {texts.MakeStamp(), texts.ClockCaption(QStringLiteral("Tuesday")),
            QString(settings.thousandsSeparator)};
}

// Every variable that a test here sets or unsets must be in this list, or its change leaks into
// the tests that follow.
const char *const localeVariables[] = {"LC_ALL",      "LC_TIME", "LC_NUMERIC",
                                       "LC_MESSAGES", "LANG",    "LOCPATH"};

} // namespace

class LocaleSettingsTest : public QObject
{
    Q_OBJECT

    QHash<QByteArray, std::optional<QByteArray>> m_saved;

private Q_SLOTS:
    void initTestCase()
    {
        // An unset variable is kept as nullopt, apart from one that is set and empty, because
        // `cleanup` must unset the first and set the second.
        for (const char *name : localeVariables)
            m_saved.insert(name, qEnvironmentVariableIsSet(name)
                                     ? std::optional<QByteArray>(qgetenv(name))
                                     : std::nullopt);
    }
    // Qt Test calls this after each test function and each data row, also when a check has failed.
    void cleanup()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    void categoriesOfTheEnvironment_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("separator");

        const QString german = QStringLiteral("21.12.99 15:07:45");
        const QString us = QStringLiteral("12/21/99 3:07:45 PM");
        // Differs from the US text in the lower-case "pm" alone, which is how a row tells the
        // fallback from an installed en_US.
        const QString fallback = QStringLiteral("12/21/99 3:07:45 pm");
        const auto row = [](const char *name, const char *environment, const QString &dateTime,
                            const char *separator) {
            // Cuts at the first blank only: "12/21/99 3:07:45 PM" has it at 8, so the time is
            // "3:07:45 PM" with its own blank kept.
            const int blank = dateTime.indexOf(QLatin1Char(' '));
            QTest::newRow(name) << QString::fromLatin1(environment)
                                << QStringLiteral("Date: ") + dateTime.left(blank) +
                                       QStringLiteral(" Time: ") + dateTime.mid(blank + 1)
                                << QStringLiteral("Tuesday: ") + dateTime
                                << QString::fromLatin1(separator);
        };
        row("only LANG", "LANG=de_DE.UTF-8", german, ".");
        row("LANG with messages in C", "LANG=de_DE.UTF-8 LC_MESSAGES=C", german, ".");
        row("LANG=C with LC_TIME and LC_NUMERIC",
            "LANG=C LC_TIME=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8", german, ".");
        // The German separator would be "."; the "," shows that LC_TIME did not reach the numbers.
        row("LC_TIME gives the dates and times alone", "LANG=C LC_TIME=de_DE.UTF-8", german, ",");
        row("LC_NUMERIC gives the separator alone", "LANG=en_US.UTF-8 LC_NUMERIC=de_DE.UTF-8", us,
            ".");
        row("LC_ALL over everything",
            "LC_ALL=en_US.UTF-8 LANG=de_DE.UTF-8 LC_TIME=de_DE.UTF-8 LC_NUMERIC=de_DE.UTF-8", us,
            ",");
        row("LC_ALL=C over everything", "LC_ALL=C LANG=de_DE.UTF-8 LC_TIME=de_DE.UTF-8", fallback,
            ",");
        row("an empty LC_ALL is unset", "LC_ALL= LANG=de_DE.UTF-8", german, ".");
        row("LC_TIME not installed: its settings fall back, LANG still gives the separator",
            "LANG=de_DE.UTF-8 LC_TIME=fr_FR.UTF-8", fallback, ".");
        row("LC_TIME=POSIX falls back", "LANG=de_DE.UTF-8 LC_TIME=POSIX", fallback, ".");
        row("LC_ALL not installed: no other variable stands in",
            "LC_ALL=fr_FR.UTF-8 LANG=de_DE.UTF-8 LC_TIME=de_DE.UTF-8", fallback, ",");
        row("nothing set", "", fallback, ",");
    }
    void categoriesOfTheEnvironment()
    {
        QFETCH(QString, environment);
        QFETCH(QString, stamp);
        QFETCH(QString, caption);
        QFETCH(QString, separator);

        const QHash<QString, QString> table = variables(environment);
        const auto variable = [&table](const char *name) {
            return table.value(QString::fromLatin1(name));
        };
        // The category is ignored: a name counts as installed for all of them or for none.
        // fr_FR.UTF-8 is left out for the "not installed" rows.
        const auto installed = [](LocaleSettings::Category, const QString &name) {
            static const QStringList names{QStringLiteral("C"), QStringLiteral("POSIX"),
                                           QStringLiteral("de_DE.UTF-8"),
                                           QStringLiteral("en_US.UTF-8")};
            return names.contains(name);
        };
        const RegionalSettings settings = LocaleSettings::fromEnvironment(variable, installed);
        QCOMPARE(shownWith(settings), (QStringList{stamp, caption, separator}));
    }

    void systemLocaleFollowsTheEnvironment()
    {
        // CTest pins LANG to en_US for this test.
        QCOMPARE(LocaleSettings::read(),
                 RegionalSettings::fromLocale(QLocale(QStringLiteral("en_US"))));
    }

    // LC_ALL has to go first, since it would override the variables set below. With LANG at C, the
    // German texts can come from LC_TIME and LC_NUMERIC alone.
    void systemReadsEachCategoryAndAsksTheCLibrary()
    {
        // The set-up script generates de_DE.UTF-8.
        qunsetenv("LC_ALL");
        qputenv("LANG", "C");
        qputenv("LC_MESSAGES", "C");
        qputenv("LC_TIME", "de_DE.UTF-8");
        qputenv("LC_NUMERIC", "de_DE.UTF-8");
        const QStringList german{QStringLiteral("Date: 21.12.99 Time: 15:07:45"),
                                 QStringLiteral("Tuesday: 21.12.99 15:07:45"), QStringLiteral(".")};
        QCOMPARE(shownWith(LocaleSettings::read()), german);

        // With a locale path of its own the C library finds no installed locale there.
        const QTemporaryDir empty;
        // Without a folder the path would be empty, and LOCPATH would not point at a place without
        // locales.
        QVERIFY(empty.isValid());
        // The variables still name de_DE.UTF-8, so only the C library's answer can turn the result
        // into the defaults.
        qputenv("LOCPATH", QFile::encodeName(empty.path()));
        QCOMPARE(LocaleSettings::read(), RegionalSettings());
    }
};

QTEST_GUILESS_MAIN(LocaleSettingsTest)
#include "tst_localesettings.moc"
