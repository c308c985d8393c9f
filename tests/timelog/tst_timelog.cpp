// The time log's text, byte for byte, on every system (in UTF-8 on Linux, in the ANSI code page
// on Windows), and the names that no save may take. What only Linux's save reports is
// tst_writerfailures_linux.cpp's; how the save meets the file system is tests/platform's.
#include "FolderSnapshot.h"
#include "ProductInfo.h"
#include "SavedLogs.h"
#include "TestFiles.h"
#include "TimeLogSystem.h"
#include "TimeLogWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each case gets a fresh temporary folder, made current by init() and removed by cleanup(). The
// cases whose save succeeds compare the file's bytes with expectedExample(); the failure case
// compares the folder before and after. A slot ending in _data fills the rows for the slot it is
// named after.
class TestTimeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps Qt Test from running the cases at all, so a wrong code page gives one
    // message instead of many wrong logs.
    void initTestCase() { requireLogEncoding(); }
    void init();
    void cleanup();

    void writesCompleteExample();
    void copiesFieldsVerbatim_data();
    void copiesFieldsVerbatim();
    void overwriteLeavesOnlyLatestLog();
    void relativeNameFollowsCurrentDirectory();
    void failureLeavesFolderUntouched_data();
    void failureLeavesFolderUntouched();

private:
    QByteArray expectedExample() const;
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    // A pointer, so that each init() can make a new folder and cleanup() can remove it at a chosen
    // moment, once the process has left it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDirectory;
};

void TestTimeLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_startDirectory = QDir::currentPath();
    // Relative names in the failure rows, such as "missing/time.log", now resolve inside the
    // folder that snapshot() looks at.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestTimeLog::cleanup()
{
    // Leave the folder before it is removed: Windows does not delete a directory that is a
    // process's current one.
    QDir::setCurrent(m_startDirectory);
    // Read-only folders made by a test must not keep QTemporaryDir from removing them.
    openFoldersBelow(m_dir->path());
    m_dir.reset();
}

QByteArray TestTimeLog::expectedExample() const
{
    QByteArray bytes = readAll(QStringLiteral(":/timelog/complete_example.log"));
    // The fixture carries the default address; a build configured with another one must print
    // that one instead, and every other byte stays as in the fixture.
    const QByteArray defaultLine = "\r\n-====== https://tolvanic.example/stopwatch ======-\r\n";
    // replace() does nothing when the line is absent, so without this stop a changed fixture would
    // show only as a puzzling mismatch in the cases.
    if (!bytes.contains(defaultLine))
        qFatal("complete_example.log lacks its address line");
    const QByteArray configuredLine =
        "\r\n-====== " + ProductWebAddress().toUtf8() + " ======-\r\n";
    return bytes.replace(defaultLine, configuredLine);
}

void TestTimeLog::writesCompleteExample()
{
    const QString path = pathOf(QStringLiteral("example.log"));
    WriteTimeLog(exampleRecord(path), runEventsWhileSaving);
    QCOMPARE(readAll(path), expectedExample());
}

void TestTimeLog::copiesFieldsVerbatim_data()
{
    // addEncodingRows() streams its values in this order and with these types, so a change to the
    // columns needs the same change in each system's rows.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty project name keeps the label's blank")
        << QStringLiteral("projectName") << QString() << 5 << QByteArray("Project Name: ");
    QTest::newRow("empty comment keeps the label's blank")
        << QStringLiteral("comment") << QString() << 10 << QByteArray("Comment: ");
    QTest::newRow("empty title keeps the label's blank")
        << QStringLiteral("title") << QString() << 9 << QByteArray("Total Time (hh:mm:ss) ");
    QTest::newRow("bare start line") << QStringLiteral("startLine") << QStringLiteral("Started: ")
                                     << 6 << QByteArray("Started: ");
    QTest::newRow("bare end line")
        << QStringLiteral("endLine") << QStringLiteral("Ended: ") << 7 << QByteArray("Ended: ");
    QTest::newRow("surrounding blanks not trimmed")
        << QStringLiteral("projectName") << QStringLiteral("  two  blanks  ") << 5
        << QByteArray("Project Name:   two  blanks  ");
    // Text that would come out changed if the writer used it as a format or escaped it.
    QTest::newRow("quotes, percent signs and backslashes not escaped")
        << QStringLiteral("comment") << QStringLiteral("50% \"done\" %1 C:\\logs\\") << 10
        << QByteArray("Comment: 50% \"done\" %1 C:\\logs\\");
    addEncodingRows();
}

void TestTimeLog::copiesFieldsVerbatim()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QByteArray, expected);

    const QString path = pathOf(QStringLiteral("field.log"));
    TimeLogRecord record = exampleRecord(path);
    // The pointers lead into `record` itself, so the assignment through the map changes the very
    // record that is saved below.
    const QMap<QString, QString *> fields{{QStringLiteral("projectName"), &record.projectName},
                                          {QStringLiteral("startLine"), &record.startLine},
                                          {QStringLiteral("endLine"), &record.endLine},
                                          {QStringLiteral("title"), &record.applicationTitle},
                                          {QStringLiteral("comment"), &record.comment}};
    // For an unknown name value() would return a null pointer, which the next statement would
    // write through.
    QVERIFY(fields.contains(field));
    *fields.value(field) = value;

    // Only the one line may differ from the example, and the file must still end right after
    // the closing rule's CR LF.
    QList<QByteArray> lines = expectedExample().split('\n');
    // Eleven line feeds give twelve pieces: eleven lines that keep their CR, and an empty last
    // piece, from which join() restores the final LF.
    QCOMPARE(lines.size(), 12);
    lines[line - 1] = expected + '\r';

    WriteTimeLog(record, runEventsWhileSaving);
    QCOMPARE(readAll(path), lines.join('\n'));
}

void TestTimeLog::overwriteLeavesOnlyLatestLog()
{
    const QString path = pathOf(QStringLiteral("twice.log"));
    TimeLogRecord first = exampleRecord(path);
    // Longer than the second log, so that leftovers of a non-truncating write would show.
    first.comment = QString(600, u'x');
    WriteTimeLog(first, runEventsWhileSaving);

    WriteTimeLog(exampleRecord(path), runEventsWhileSaving);

    QCOMPARE(readAll(path), expectedExample());
    // Hidden and system files are listed too, so that a working file left behind by either save
    // would show.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("twice.log")});
}

void TestTimeLog::relativeNameFollowsCurrentDirectory()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
    // Changed again after init(), so a writer that held on to an earlier directory would put the
    // log one level too high.
    QVERIFY(QDir::setCurrent(pathOf(QStringLiteral("work"))));

    WriteTimeLog(exampleRecord(QStringLiteral("relative.log")), runEventsWhileSaving);

    QCOMPARE(readAll(pathOf(QStringLiteral("work/relative.log"))), expectedExample());
}

void TestTimeLog::failureLeavesFolderUntouched_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Setup>("setup");

    QTest::newRow("missing folder") << QStringLiteral("missing/time.log") << Setup::Nothing;
    QTest::newRow("folder of that name") << QStringLiteral("time.log") << Setup::Folder;
    // On POSIX systems root may write to this file, and a rename over it asks only for the
    // folder's permission; the refusal must come from looking at the file's own permissions.
    QTest::newRow("read-only file, even for root")
        << QStringLiteral("time.log") << Setup::ReadOnlyFile;
    QTest::newRow("regular file used as a folder")
        << QStringLiteral("time.log/inner.log") << Setup::EarlierLog;
    // A pasted name: the part before the NUL must not be taken for the whole.
    QTest::newRow("a NUL inside the name")
        << QStringLiteral("time.log") + QChar(u'\0') + QStringLiteral("/x/y.log") << Setup::Nothing;
    addRefusalRows();
}

void TestTimeLog::failureLeavesFolderUntouched()
{
    QFETCH(QString, fileName);
    QFETCH(Setup, setup);

    const QString existing = pathOf(QStringLiteral("time.log"));
    switch (setup) {
    case Setup::Nothing:
        break;
    case Setup::Folder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("time.log")));
        // With a file inside, the snapshot also shows whether the folder's contents survived the
        // failed save.
        QVERIFY(writeFile(pathOf(QStringLiteral("time.log/inside.txt")), EarlierLog));
        break;
    case Setup::ReadOnlyFile:
        QVERIFY(writeFile(existing, EarlierLog));
        QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        break;
    case Setup::EarlierLog:
        QVERIFY(writeFile(existing, EarlierLog));
        break;
    case Setup::ReadOnlyFolder:
        if (!readOnlyFolderRefuses())
            QSKIP("root may create files in a read-only folder");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        // Read and enter, but not write: the folder can still be listed while new files are
        // refused. cleanup() gives the rights back.
        QVERIFY(QFile::setPermissions(pathOf(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
    // Without /proc the save would fail for a missing folder, which another row already covers.
    if (fileName.startsWith(QStringLiteral("/proc/")) &&
        !QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("no /proc on this system");

    // Taken after the setup, so that what the setup made belongs to the state that must be kept.
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    // failureOf() gives an empty string when nothing was thrown, so a save that wrongly succeeds
    // fails here. The message must repeat the name as given, relative or with its NUL, not a
    // resolved path.
    QCOMPARE(failureOf(exampleRecord(fileName)), QStringLiteral("Cannot create file ") + fileName);
    QCOMPARE(snapshot(m_dir->path()), before);
}

// Makes a QCoreApplication, so events can run during a save without a display.
QTEST_GUILESS_MAIN(TestTimeLog)
#include "tst_timelog.moc"
