#include "AppError.h"
#include "ProductInfo.h"
#include "TestFiles.h"
#include "TimeLogWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Setup
{
    Nothing,
    Folder,
    ReadOnlyFile,
    FileAsFolder,
    ReadOnlyFolder
};

const QByteArray EarlierLog = "an earlier log, which must survive\r\n";

/// The record behind complete_example.log.
TimeLogRecord ExampleRecord(const QString &fileName)
{
    TimeLogRecord record;
    record.fileName = fileName;
    record.projectName = QStringLiteral("My Contract Project");
    record.startLine = QStringLiteral("Started: Date: 12/21/99 Time: 9:00:00 AM");
    record.endLine = QStringLiteral("Ended: Date: 12/21/99 Time: 10:30:15 AM");
    record.title = QStringLiteral("Elapsed: 01:30:15");
    record.comment = QStringLiteral("ei.: working on the weekend ...");
    return record;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// What WriteTimeLog threw, or an empty string when it returned normally.
QString FailureOf(const TimeLogRecord &record)
{
    try {
        WriteTimeLog(record);
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

/// Every entry below root with its type, mode and contents, so that a comparison shows both a
/// changed file and a left-over temporary.
QMap<QString, QByteArray> Snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray entry = (info.isDir() ? "dir " : "file ") +
                           QByteArray::number(int(info.permissions()), 16) + ' ';
        if (!info.isDir())
            entry += readAll(info.filePath());
        entries.insert(QDir(root).relativeFilePath(info.filePath()), entry);
    }
    return entries;
}

} // namespace

class TestTimeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writesCompleteExample();
    void copiesFieldsVerbatim_data();
    void copiesFieldsVerbatim();
    void overwriteLeavesOnlyLatestLog();
    void relativeNameFollowsCurrentDirectory();
    void failureLeavesFolderUntouched_data();
    void failureLeavesFolderUntouched();
    void shortWriteLeavesExistingFile();

private:
    QByteArray ExpectedExample() const;
    QString PathOf(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDirectory;
};

void TestTimeLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_startDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestTimeLog::cleanup()
{
    QDir::setCurrent(m_startDirectory);
    // Read-only entries made by a test must not keep QTemporaryDir from removing them.
    QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    m_dir.reset();
}

QByteArray TestTimeLog::ExpectedExample() const
{
    QByteArray bytes = readAll(QStringLiteral(TIMELOG_EXAMPLE_FILE));
    // The fixture carries the default address; a build configured with another one must print
    // that one instead, and every other byte stays as in the fixture.
    const QByteArray defaultLine = "\r\n-====== https://tolvanic.example/stopwatch ======-\r\n";
    if (!bytes.contains(defaultLine))
        qFatal("complete_example.log lacks its address line");
    const QByteArray configuredLine =
        "\r\n-====== " + ProductWebAddress().toUtf8() + " ======-\r\n";
    return bytes.replace(defaultLine, configuredLine);
}

void TestTimeLog::writesCompleteExample()
{
    const QString path = PathOf(QStringLiteral("example.log"));
    WriteTimeLog(ExampleRecord(path));
    QCOMPARE(readAll(path), ExpectedExample());
}

void TestTimeLog::copiesFieldsVerbatim_data()
{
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
    QTest::newRow("non-ASCII project name as UTF-8")
        << QStringLiteral("projectName") << QStringLiteral("Caf\u00e9 \u00dc") << 5
        << QByteArray("Project Name: Caf\xc3\xa9 \xc3\x9c");
    QTest::newRow("surrounding blanks not trimmed")
        << QStringLiteral("projectName") << QStringLiteral("  two  blanks  ") << 5
        << QByteArray("Project Name:   two  blanks  ");
    QTest::newRow("quotes, percent signs and backslashes not escaped")
        << QStringLiteral("comment") << QStringLiteral("50% \"done\" %1 C:\\logs\\") << 10
        << QByteArray("Comment: 50% \"done\" %1 C:\\logs\\");
}

void TestTimeLog::copiesFieldsVerbatim()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QByteArray, expected);

    const QString path = PathOf(QStringLiteral("field.log"));
    TimeLogRecord record = ExampleRecord(path);
    const QMap<QString, QString *> fields{{QStringLiteral("projectName"), &record.projectName},
                                          {QStringLiteral("startLine"), &record.startLine},
                                          {QStringLiteral("endLine"), &record.endLine},
                                          {QStringLiteral("title"), &record.title},
                                          {QStringLiteral("comment"), &record.comment}};
    QVERIFY(fields.contains(field));
    *fields.value(field) = value;

    // Only the one line may differ from the example, and the file must still end right after
    // the closing rule's CR LF.
    QList<QByteArray> lines = ExpectedExample().split('\n');
    QCOMPARE(lines.size(), 12);
    lines[line - 1] = expected + '\r';

    WriteTimeLog(record);
    QCOMPARE(readAll(path), lines.join('\n'));
}

void TestTimeLog::overwriteLeavesOnlyLatestLog()
{
    const QString path = PathOf(QStringLiteral("twice.log"));
    TimeLogRecord first = ExampleRecord(path);
    // Longer than the second log, so that leftovers of a non-truncating write would show.
    first.comment = QString(600, u'x');
    WriteTimeLog(first);

    WriteTimeLog(ExampleRecord(path));

    QCOMPARE(readAll(path), ExpectedExample());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("twice.log")});
}

void TestTimeLog::relativeNameFollowsCurrentDirectory()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
    QVERIFY(QDir::setCurrent(PathOf(QStringLiteral("work"))));

    WriteTimeLog(ExampleRecord(QStringLiteral("relative.log")));

    QCOMPARE(readAll(PathOf(QStringLiteral("work/relative.log"))), ExpectedExample());
}

void TestTimeLog::failureLeavesFolderUntouched_data()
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
}

void TestTimeLog::failureLeavesFolderUntouched()
{
    QFETCH(QString, fileName);
    QFETCH(Setup, setup);

    const QString existing = PathOf(QStringLiteral("time.log"));
    switch (setup) {
    case Setup::Nothing:
        break;
    case Setup::Folder:
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("time.log")));
        QVERIFY(WriteFile(PathOf(QStringLiteral("time.log/inside.txt")), EarlierLog));
        break;
    case Setup::ReadOnlyFile:
        QVERIFY(WriteFile(existing, EarlierLog));
        QVERIFY(QFile::setPermissions(existing, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        break;
    case Setup::FileAsFolder:
        QVERIFY(WriteFile(existing, EarlierLog));
        break;
    case Setup::ReadOnlyFolder:
        if (geteuid() == 0)
            QSKIP("root may create files in a read-only folder");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("locked")));
        QVERIFY(QFile::setPermissions(PathOf(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        break;
    }
    if (fileName.startsWith(QStringLiteral("/proc/")) &&
        !QFileInfo(QStringLiteral("/proc")).isDir())
        QSKIP("no /proc on this system");

    const QMap<QString, QByteArray> before = Snapshot(m_dir->path());

    QCOMPARE(FailureOf(ExampleRecord(fileName)), QStringLiteral("Cannot create file ") + fileName);
    QCOMPARE(Snapshot(m_dir->path()), before);
}

void TestTimeLog::shortWriteLeavesExistingFile()
{
    // The limit lets the temporary file start but not finish, and the earlier log fits.
    const rlim_t limit = 100;
    const QString path = PathOf(QStringLiteral("time.log"));
    QVERIFY(EarlierLog.size() < qsizetype(limit));
    QVERIFY(TimeLogText(ExampleRecord(path)).size() > qsizetype(limit));
    QVERIFY(WriteFile(path, EarlierLog));
    const QMap<QString, QByteArray> before = Snapshot(m_dir->path());

    // The limit applies to the whole process, so the save runs in a child that reports back
    // what it caught through a pipe.
    int channel[2];
    QVERIFY(pipe(channel) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        QByteArray report = "setrlimit failed";
        if (setrlimit(RLIMIT_FSIZE, &small) == 0) {
            try {
                WriteTimeLog(ExampleRecord(path));
                report = "no error";
            } catch (const AppError &error) {
                report = error.message().toUtf8();
            } catch (...) {
                report = "unexpected exception";
            }
        }
        const bool sent = write(channel[1], report.constData(), report.size()) == report.size();
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    QByteArray report;
    char buffer[256];
    ssize_t count;
    while ((count = read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, count);
    close(channel[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    QCOMPARE(report, QByteArray("Stream write error"));
    QCOMPARE(Snapshot(m_dir->path()), before);
}

QTEST_GUILESS_MAIN(TestTimeLog)
#include "tst_timelog.moc"
