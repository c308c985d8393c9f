// How the writer reports what only Linux's save gives it: a device that takes no byte, and a
// hidden file left behind. The log's text and the names every system refuses are
// tst_timelog's; how the save itself meets the file system is
// tests/platform/tst_filereplace_linux.cpp's.
#include "FileReplace_linux.h"
#include "SavedLogs.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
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

} // namespace

class TestWriterFailures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bytesNotTakenAreAStreamWriteError();
    void hiddenFileLeftIsSaid();

private:
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWriterFailures::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

void TestWriterFailures::cleanup()
{
    m_dir.reset();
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
    const QScopedValueRollback<FileReplaceCalls> saved(fileReplaceCalls());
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
