// How the writer reports a save that Linux refuses: the message and the folder left as it was.
// The log's text is tst_timelog's; how the save itself meets the file system is
// tests/platform/tst_filereplace_linux.cpp's.
#include "FileReplace_linux.h"
#include "FolderSnapshot.h"
#include "SavedLogs.h"
#include "SavedSeam.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

/// A file system that turned read-only between the new log's hidden name and its rename: neither
/// the rename nor the removal of the hidden file goes through.
int readOnlyRename(int, const char *, int, const char *, unsigned int)
{
    errno = EROFS;
    return -1;
}

int readOnlyUnlink(int, const char *, int)
{
    errno = EROFS;
    return -1;
}

enum class Setup
{
    Nothing,
    Folder,
    ReadOnlyFile,
    FileAsFolder,
    ReadOnlyFolder
};

} // namespace

class TestWriterFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failureLeavesFolderUntouched_data();
    void failureLeavesFolderUntouched();
    void bytesNotTakenAreAStreamWriteError();
    void hiddenFileLeftIsSaid();

private:
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDirectory;
};

void TestWriterFailures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // The rows' relative names are made in the test's own folder.
    m_startDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestWriterFailures::cleanup()
{
    QDir::setCurrent(m_startDirectory);
    // Read-only folders made by a test must not keep QTemporaryDir from removing them.
    openFoldersBelow(m_dir->path());
    m_dir.reset();
}

void TestWriterFailures::failureLeavesFolderUntouched_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Setup>("setup");

    QTest::newRow("missing folder") << QStringLiteral("missing/time.log") << Setup::Nothing;
    QTest::newRow("folder of that name") << QStringLiteral("time.log") << Setup::Folder;
    QTest::newRow("read-only file, even for root")
        << QStringLiteral("time.log") << Setup::ReadOnlyFile;
    QTest::newRow("regular file used as a folder")
        << QStringLiteral("time.log/inner.log") << Setup::FileAsFolder;
    QTest::newRow("read-only folder") << QStringLiteral("locked/time.log") << Setup::ReadOnlyFolder;
    QTest::newRow("folder where nothing may be created")
        << QStringLiteral("/proc/tolvanic-time.log") << Setup::Nothing;
    // A pasted name: the part before the NUL must not be taken for the whole.
    QTest::newRow("a NUL inside the name")
        << QStringLiteral("time.log") + QChar(u'\0') + QStringLiteral("/x/y.log") << Setup::Nothing;
}

void TestWriterFailures::failureLeavesFolderUntouched()
{
    QFETCH(QString, fileName);
    QFETCH(Setup, setup);

    const QString existing = pathOf(QStringLiteral("time.log"));
    switch (setup) {
    case Setup::Nothing:
        break;
    case Setup::Folder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("time.log")));
        QVERIFY(writeFile(pathOf(QStringLiteral("time.log/inside.txt")), EarlierLog));
        break;
    case Setup::ReadOnlyFile:
        QVERIFY(writeFile(existing, EarlierLog));
        QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        break;
    case Setup::FileAsFolder:
        QVERIFY(writeFile(existing, EarlierLog));
        break;
    case Setup::ReadOnlyFolder:
        if (geteuid() == 0)
            QSKIP("root may create files in a read-only folder");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        QVERIFY(QFile::setPermissions(pathOf(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
    if (fileName.startsWith(QStringLiteral("/proc/")) &&
        !QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("no /proc on this system");

    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    QCOMPARE(failureOf(exampleRecord(fileName)), QStringLiteral("Cannot create file ") + fileName);
    QCOMPARE(snapshot(m_dir->path()), before);
}

void TestWriterFailures::bytesNotTakenAreAStreamWriteError()
{
    // A device that takes no byte: the name opens, the log does not reach it.
    if (!QFileInfo(QStringLiteral("/dev/full")).exists())
        QSKIP("no /dev/full on this system");
    QCOMPARE(failureOf(exampleRecord(QStringLiteral("/dev/full"))),
             QStringLiteral("Stream write error"));
}

void TestWriterFailures::hiddenFileLeftIsSaid()
{
    const QString fileName = pathOf(QStringLiteral("time.log"));
    QVERIFY(writeFile(fileName, EarlierLog));
    const SavedSeam<FileReplaceCalls> saved(fileReplaceCalls());
    fileReplaceCalls().renameat2 = readOnlyRename;
    fileReplaceCalls().unlinkat = readOnlyUnlink;

    QCOMPARE(failureOf(exampleRecord(fileName)),
             QStringLiteral("Cannot create file ") + fileName +
                 QStringLiteral("; a hidden file .tolvanic-\u2026 with the new log could not be "
                                "removed"));
    QCOMPARE(readAll(fileName), EarlierLog);
}

QTEST_GUILESS_MAIN(TestWriterFailures)
#include "tst_writerfailures_linux.moc"
