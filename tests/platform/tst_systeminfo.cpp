/*
 * Checks how SystemInfo splits a kernel release into numbers and makes a distribution's name from
 * os-release text. Qt Test runs each test slot once for every row added by the slot of the same
 * name ending in _data, and QFETCH reads that row's columns by name. Kernel cases pass plain
 * strings; distribution cases write a file into a temporary folder and pass its path, so the
 * machine's own files play no part.
 */
#include "SystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// How the version of a system that is not Windows is read: its kernel's release and its
// distribution's os-release file, as the About box gets them on Linux.
class SystemInfoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kernelVersion_data()
    {
        QTest::addColumn<QString>("kernelName");
        QTest::addColumn<QString>("release");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<quint32>("build");

        // The 18 after the hyphen belongs to the suffix and is not read: build is the third dotted
        // number, 0.
        QTest::newRow("Debian kernel")
            << QStringLiteral("Linux") << QStringLiteral("6.1.0-18-amd64") << 6 << 1 << 0u;
        QTest::newRow("four numbers, the third is the build")
            << QStringLiteral("Linux") << QStringLiteral("5.15.90.1-microsoft-standard-WSL2") << 5
            << 15 << 90u;
        QTest::newRow("two numbers: build 0")
            << QStringLiteral("Linux") << QStringLiteral("3.2") << 3 << 2 << 0u;
        // Major -1: a failed reading, every member as a failed query leaves it.
        QTest::newRow("no numbers")
            << QStringLiteral("Linux") << QStringLiteral("unknown") << -1 << 0 << 0u;
        // Major and minor are both required: 6-rc1 fails as a whole instead of giving 6.0.
        QTest::newRow("one number")
            << QStringLiteral("Linux") << QStringLiteral("6-rc1") << -1 << 0 << 0u;
        // 99999999999 is beyond the 2147483647 a 32-bit int holds, and must fail rather than wrap
        // to another number.
        QTest::newRow("a number too large")
            << QStringLiteral("Linux") << QStringLiteral("99999999999.1.0") << -1 << 0 << 0u;
        QTest::newRow("no kernel name") << QString() << QStringLiteral("6.1.0") << -1 << 0 << 0u;
    }

    void kernelVersion()
    {
        QFETCH(QString, kernelName);
        QFETCH(QString, release);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(quint32, build);
        const QString distribution = QStringLiteral("Debian GNU/Linux 12 (bookworm)");

        const OsVersionInfo version = SystemInfo::kernelVersion(kernelName, release, distribution);
        QCOMPARE(version.platformId, 0);
        // A negative major marks a row that must fail. The result is compared with a default
        // OsVersionInfo instead of the row's columns, so the kernel name and the distribution
        // passed in must not show up in it either. The checks further down expect both, hence the
        // return.
        if (major < 0) {
            const OsVersionInfo failed;
            QCOMPARE(version.major, failed.major);
            QCOMPARE(version.minor, failed.minor);
            QCOMPARE(version.build, failed.build);
            QCOMPARE(version.servicePack, failed.servicePack);
            QCOMPARE(version.name, failed.name);
            return;
        }
        QCOMPARE(version.major, major);
        QCOMPARE(version.minor, minor);
        QCOMPARE(version.build, build);
        QCOMPARE(version.name, kernelName);
        QCOMPARE(version.servicePack, distribution);
    }

    void distributionName_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("at"); // which file holds it: etc, lib or none
        QTest::addColumn<QString>("name");

        // clang-format off
        QTest::newRow("Debian 12") << QStringLiteral(
            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
            "VERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\nVERSION_CODENAME=bookworm\nID=debian\n")
            << "etc" << "Debian GNU/Linux 12";
        // The result is NAME and VERSION_ID joined by a blank; PRETTY_NAME would have given
        // 24.04.1 LTS.
        QTest::newRow("Ubuntu 24.04") << QStringLiteral(
            "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nNAME=\"Ubuntu\"\nVERSION_ID=\"24.04\"\n"
            "VERSION=\"24.04.1 LTS (Noble Numbat)\"\nID=ubuntu\nID_LIKE=debian\n")
            << "etc" << "Ubuntu 24.04";
        QTest::newRow("Fedora 41, unquoted version") << QStringLiteral(
            "NAME=\"Fedora Linux\"\nVERSION=\"41 (Workstation Edition)\"\nID=fedora\nVERSION_ID=41\n"
            "PRETTY_NAME=\"Fedora Linux 41 (Workstation Edition)\"\n")
            << "etc" << "Fedora Linux 41";
        // Without VERSION_ID the name stands alone, with no blank after it, and BUILD_ID does not
        // take its place.
        QTest::newRow("Arch has no version") << QStringLiteral(
            "NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n")
            << "etc" << "Arch Linux";
        QTest::newRow("openSUSE Tumbleweed, a comment") << QStringLiteral(
            "NAME=\"openSUSE Tumbleweed\"\n# VERSION=\"20241211\"\nID=\"opensuse-tumbleweed\"\n"
            "VERSION_ID=\"20241211\"\nPRETTY_NAME=\"openSUSE Tumbleweed\"\n")
            << "etc" << "openSUSE Tumbleweed 20241211";
        // In the file the version is "2 \"beta\"": the outer quotes and the backslashes go, the
        // inner quotes stay.
        QTest::newRow("single quotes, an escaped quote, blanks around") << QStringLiteral(
            "  NAME='Home Made'  \nVERSION_ID=\"2 \\\"beta\\\"\"\n")
            << "etc" << "Home Made 2 \"beta\"";
        QTest::newRow("no NAME: the format's default") << QStringLiteral("ID=x\nVERSION_ID=3\n")
            << "etc" << "Linux 3";
        // Only the second path exists, so the lookup must go on when the first file is absent.
        QTest::newRow("only the vendor's copy") << QStringLiteral("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n")
            << "lib" << "Debian GNU/Linux 12";
        QTest::newRow("no os-release at all") << QString() << "none" << "";
        // clang-format on
    }

    void distributionName()
    {
        QFETCH(QString, contents);
        QFETCH(QString, at);
        QFETCH(QString, name);

        QTemporaryDir dir;
        const QString etc = dir.filePath(QStringLiteral("etc-os-release"));
        const QString lib = dir.filePath(QStringLiteral("lib-os-release"));
        // For none, neither path exists. Otherwise the QFile goes out of scope before the call
        // below, which closes it and flushes its buffer; without that the function could find an
        // empty file.
        if (at != QLatin1String("none")) {
            QFile file(at == QLatin1String("etc") ? etc : lib);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents.toUtf8());
        }
        QCOMPARE(SystemInfo::distributionName({etc, lib}), name);
    }
};

QTEST_GUILESS_MAIN(SystemInfoTest)
#include "tst_systeminfo.moc"
