#include "LocaleSettings.h"

#include <QTest>

class LocaleSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemLocaleFollowsTheEnvironment()
    {
        // CTest pins LANG to en_US for this test.
        QCOMPARE(LocaleSettings::read(),
                 RegionalSettings::fromLocale(QLocale(QStringLiteral("en_US"))));
    }
};

QTEST_GUILESS_MAIN(LocaleSettingsTest)
#include "tst_localesettings.moc"
