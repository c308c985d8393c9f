#include "AppError.h"
#include "FileReplace.h"
#include "FileReplace_posix.h"
#include "ProductInfo.h"
#include "TestFiles.h"
#include "TimeLogWriter.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

/// What stands under the name, and what else holds in the child, when a save is tried.
enum class Place
{
    NothingThere,        // nothing under the name, an earlier log beside it
    OldLog,              // an earlier log, mode 640
    OldLogOverFileLimit, // an earlier log, and a file size limit below the new log's size
    OldLogFailingSync,   // an earlier log, and the disk fails the data sync
    OtherUsersLog,       // an earlier log of another owner and group, mode 604, saved by root
    LinkToOldLog,        // a symbolic link to an earlier log
    FifoWithoutReader,
    FifoWithReader,
    Socket,
    LinkTo,    // a symbolic link to the device named in the row
    DeviceNode // a node made with mknod for the device named in the row, by root
};

/// What the child saw: the save's message, the folder before and after, what a reader read.
struct ChildReport
{
    QString skip;
    QString message;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    QByteArray read;
};

const QByteArray EarlierLog = "an earlier log, which must survive\r\n";

/// The record behind complete_example.log.
TimeLogRecord exampleRecord(const QString &fileName)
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

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// What WriteTimeLog threw, or an empty string when it returned normally.
QString failureOf(const TimeLogRecord &record)
{
    try {
        WriteTimeLog(record);
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

QByteArray typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return "file";
    if (S_ISDIR(mode))
        return "dir";
    if (S_ISLNK(mode))
        return "link";
    if (S_ISFIFO(mode))
        return "fifo";
    if (S_ISSOCK(mode))
        return "socket";
    if (S_ISCHR(mode))
        return "char";
    return "other";
}

/// Every entry below root with its type, mode, owner and group, then on a line of its own the
/// contents of a regular file or where a link leads, so that a comparison shows a changed
/// file, a replaced node and a left-over temporary alike.
QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = QFile::encodeName(path);
        struct stat info;
        if (lstat(name.constData(), &info) != 0)
            continue;
        QByteArray entry =
            typeOf(info.st_mode) + ' ' + QByteArray::number(info.st_mode & 07777, 8) + ' ' +
            QByteArray::number(info.st_uid) + ':' + QByteArray::number(info.st_gid) + '\n';
        if (S_ISREG(info.st_mode)) {
            entry += readAll(path);
        } else if (S_ISLNK(info.st_mode)) {
            struct stat target;
            const bool reached = stat(name.constData(), &target) == 0;
            entry += QFile::encodeName(QFileInfo(path).symLinkTarget()) + " to " +
                     (reached ? typeOf(target.st_mode) + ' ' +
                                    QByteArray::number(quint64(target.st_rdev))
                              : QByteArray("nothing"));
        }
        entries.insert(QDir(root).relativeFilePath(path), entry);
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
    void fileSystemCases_data();
    void fileSystemCases();

private:
    QByteArray expectedExample() const;
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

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
    fileReplaceCalls() = systemFileReplaceCalls();
    QDir::setCurrent(m_startDirectory);
    // Read-only folders made by a test must not keep QTemporaryDir from removing them. Folders
    // only, and never through a link: a link may lead to a device node of the system.
    QDirIterator it(m_dir->path(),
                    QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    m_dir.reset();
}

QByteArray TestTimeLog::expectedExample() const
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
    const QString path = pathOf(QStringLiteral("example.log"));
    WriteTimeLog(exampleRecord(path));
    QCOMPARE(readAll(path), expectedExample());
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

    const QString path = pathOf(QStringLiteral("field.log"));
    TimeLogRecord record = exampleRecord(path);
    const QMap<QString, QString *> fields{{QStringLiteral("projectName"), &record.projectName},
                                          {QStringLiteral("startLine"), &record.startLine},
                                          {QStringLiteral("endLine"), &record.endLine},
                                          {QStringLiteral("title"), &record.title},
                                          {QStringLiteral("comment"), &record.comment}};
    QVERIFY(fields.contains(field));
    *fields.value(field) = value;

    // Only the one line may differ from the example, and the file must still end right after
    // the closing rule's CR LF.
    QList<QByteArray> lines = expectedExample().split('\n');
    QCOMPARE(lines.size(), 12);
    lines[line - 1] = expected + '\r';

    WriteTimeLog(record);
    QCOMPARE(readAll(path), lines.join('\n'));
}

void TestTimeLog::overwriteLeavesOnlyLatestLog()
{
    const QString path = pathOf(QStringLiteral("twice.log"));
    TimeLogRecord first = exampleRecord(path);
    // Longer than the second log, so that leftovers of a non-truncating write would show.
    first.comment = QString(600, u'x');
    WriteTimeLog(first);

    WriteTimeLog(exampleRecord(path));

    QCOMPARE(readAll(path), expectedExample());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("twice.log")});
}

void TestTimeLog::relativeNameFollowsCurrentDirectory()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
    QVERIFY(QDir::setCurrent(pathOf(QStringLiteral("work"))));

    WriteTimeLog(exampleRecord(QStringLiteral("relative.log")));

    QCOMPARE(readAll(pathOf(QStringLiteral("work/relative.log"))), expectedExample());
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

void TestTimeLog::fileSystemCases_data()
{
    QTest::addColumn<QString>("fileName"); // {255} and {256} stand for names of that many bytes
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("device");   // for LinkTo and DeviceNode
    QTest::addColumn<QString>("expected"); // the message; empty for a save that succeeds
    QTest::addColumn<QString>("replaced"); // the entry that holds the new log afterwards, if any

    const QString name = QStringLiteral("time.log");
    const QString cannotCreate = QStringLiteral("Cannot create file ") + name;
    const QString writeError = QStringLiteral("Stream write error");
    QTest::newRow("file size limit, the signal as the program sets it")
        << name << Place::OldLogOverFileLimit << QString() << writeError << QString();
    QTest::newRow("data sync fails")
        << name << Place::OldLogFailingSync << QString() << writeError << QString();
    QTest::newRow("another user's log keeps owner, group and mode")
        << name << Place::OtherUsersLog << QString() << QString() << name;
    QTest::newRow("a link to a log: the target is replaced, the link stays")
        << name << Place::LinkToOldLog << QString() << QString() << QStringLiteral("target.log");
    QTest::newRow("255-byte name over an existing log")
        << QStringLiteral("{255}") << Place::OldLog << QString() << QString()
        << QStringLiteral("{255}");
    QTest::newRow("256-byte name") << QStringLiteral("{256}") << Place::NothingThere << QString()
                                   << QStringLiteral("Cannot create file {256}") << QString();
    QTest::newRow("FIFO without a reader")
        << name << Place::FifoWithoutReader << QString() << cannotCreate << QString();
    QTest::newRow("FIFO with a reader")
        << name << Place::FifoWithReader << QString() << QString() << QString();
    QTest::newRow("socket") << name << Place::Socket << QString() << cannotCreate << QString();
    QTest::newRow("link to /dev/null")
        << name << Place::LinkTo << QStringLiteral("/dev/null") << QString() << QString();
    QTest::newRow("link to /dev/full")
        << name << Place::LinkTo << QStringLiteral("/dev/full") << writeError << QString();
    QTest::newRow("device node of /dev/null")
        << name << Place::DeviceNode << QStringLiteral("/dev/null") << QString() << QString();
    QTest::newRow("device node of /dev/full")
        << name << Place::DeviceNode << QStringLiteral("/dev/full") << writeError << QString();
}

namespace {

/// Runs `work` in a child process, so that the limits, signal dispositions and mount
/// namespace it sets stay its own, and hands back what it reported. A child that dies says
/// how.
ChildReport inChild(const std::function<ChildReport()> &work)
{
    ChildReport report;
    int channel[2];
    if (pipe(channel) != 0) {
        report.message = QStringLiteral("no pipe");
        return report;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            try {
                const ChildReport seen = work();
                out << seen.skip << seen.message << seen.before << seen.after << seen.read;
            } catch (...) {
                out << QString() << QStringLiteral("unexpected exception");
            }
        }
        const bool sent = write(channel[1], bytes.constData(), bytes.size()) == bytes.size();
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t count;
    while ((count = read(channel[0], buffer, sizeof buffer)) > 0)
        bytes.append(buffer, count);
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        report.message = QStringLiteral("no child");
    } else if (WIFSIGNALED(status)) {
        report.message = QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
    } else {
        QDataStream in(bytes);
        in >> report.skip >> report.message >> report.before >> report.after >> report.read;
    }
    return report;
}

bool makeSocket(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd); // the node stays, with no one listening
    return bound;
}

/// Mounts a new tmpfs at `where`, seen by this process alone, and makes `node` in it, a node
/// of the same device as `device`; a broken writer can then replace nothing but this copy.
/// The folder under the new mount may allow no devices, the new one does.
QString privateDeviceNode(const QString &device, const QByteArray &where, const QByteArray &node)
{
    struct stat real;
    if (stat(QFile::encodeName(device).constData(), &real) != 0 || !S_ISCHR(real.st_mode))
        return QStringLiteral("skip: no ") + device;
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("skip: no private mount namespace (needs root)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.constData(), "tmpfs", 0, "mode=0755") != 0)
        return QStringLiteral("skip: cannot mount a private folder");
    if (mknod(node.constData(), S_IFCHR | 0666, real.st_rdev) != 0)
        return QStringLiteral("skip: cannot make device nodes");
    return QString();
}

/// Sets up `place` in the current folder, which is `folder`; an empty string when it worked,
/// else the reason to skip or fail (starting with "skip: ").
QString prepare(Place place, const QString &folder, const QString &fileName, const QString &device,
                int &reader)
{
    const QByteArray name = QFile::encodeName(fileName);
    const auto writeOldLog = [&](const QByteArray &path, mode_t mode) {
        return writeFile(QFile::decodeName(path), EarlierLog) && chmod(path.constData(), mode) == 0;
    };
    switch (place) {
    case Place::NothingThere:
        if (!writeOldLog("beside.log", 0640))
            return QStringLiteral("cannot write the earlier log");
        return QString();
    case Place::OldLog:
    case Place::OldLogFailingSync:
    case Place::OldLogOverFileLimit:
        if (!writeOldLog(name, 0640))
            return QStringLiteral("cannot write the earlier log");
        return QString();
    case Place::OtherUsersLog:
        if (geteuid() != 0)
            return QStringLiteral("skip: only root may save over another user's file");
        if (!writeOldLog(name, 0604) || chown(name.constData(), 65534, 65534) != 0)
            return QStringLiteral("cannot give the earlier log away");
        return QString();
    case Place::LinkToOldLog:
        if (!writeOldLog("target.log", 0640) || symlink("target.log", name.constData()) != 0)
            return QStringLiteral("cannot make the link");
        return QString();
    case Place::FifoWithoutReader:
    case Place::FifoWithReader:
        if (mkfifo(name.constData(), 0644) != 0)
            return QStringLiteral("cannot make the FIFO");
        // Without waiting for a writer; the save's open then finds this reader.
        if (place == Place::FifoWithReader &&
            (reader = open(name.constData(), O_RDONLY | O_NONBLOCK)) < 0)
            return QStringLiteral("cannot open the FIFO's reader");
        return QString();
    case Place::Socket:
        return makeSocket(fileName) ? QString() : QStringLiteral("cannot make the socket");
    case Place::LinkTo: {
        // Root could replace the system's own node: as root the link leads to a copy in a
        // private /dev. Anyone else may not replace anything in /dev.
        const QByteArray target = QFile::encodeName(device);
        const QString problem =
            geteuid() == 0 ? privateDeviceNode(device, "/dev", target) : QString();
        if (!problem.isEmpty())
            return problem;
        if (symlink(target.constData(), name.constData()) != 0)
            return QStringLiteral("cannot make the link");
        return QString();
    }
    case Place::DeviceNode: {
        const QString problem = privateDeviceNode(device, QFile::encodeName(folder),
                                                  QFile::encodeName(folder) + '/' + name);
        if (!problem.isEmpty())
            return problem;
        // Into the new file system mounted over the folder.
        return chdir(QFile::encodeName(folder).constData()) == 0
                   ? QString()
                   : QStringLiteral("cannot enter the folder");
    }
    }
    return QStringLiteral("unknown place");
}

} // namespace

void TestTimeLog::fileSystemCases()
{
    QFETCH(QString, fileName);
    QFETCH(Place, place);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QFETCH(QString, replaced);

    // Names that fill the file system's 255-byte limit, and one byte more.
    for (const int length : {255, 256}) {
        const QString placeholder = QStringLiteral("{%1}").arg(length);
        const QString longName = QString(length - 4, u'n') + QStringLiteral(".log");
        fileName.replace(placeholder, longName);
        expected.replace(placeholder, longName);
        replaced.replace(placeholder, longName);
    }
    const QString folder = m_dir->path();
    const TimeLogRecord record = exampleRecord(fileName);

    const ChildReport report = inChild([&] {
        ChildReport seen;
        int reader = -1;
        const QString problem = prepare(place, folder, fileName, device, reader);
        if (problem.startsWith(QStringLiteral("skip: "))) {
            seen.skip = problem.mid(6);
            return seen;
        }
        if (!problem.isEmpty()) {
            seen.message = QStringLiteral("set-up failed: ") + problem;
            return seen;
        }
        if (place == Place::OldLogOverFileLimit) {
            // What the program does at start-up; the signal is at its default until then.
            ignoreFileSizeSignal();
            const rlimit small{100, 100};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
                seen.message = QStringLiteral("setrlimit failed");
                return seen;
            }
        }
        if (place == Place::OldLogFailingSync)
            fileReplaceCalls().fdatasync = [](int) {
                // A disk that takes the writes and then reports an I/O error at the sync.
                errno = EIO;
                return -1;
            };
        seen.before = snapshot(folder);
        seen.message = failureOf(record);
        seen.after = snapshot(folder);
        if (reader >= 0) {
            char buffer[4096];
            ssize_t count;
            while ((count = read(reader, buffer, sizeof buffer)) > 0)
                seen.read.append(buffer, count);
        }
        return seen;
    });
    if (!report.skip.isEmpty())
        QSKIP(qPrintable(report.skip));

    QCOMPARE(report.message, expected);
    QVERIFY(!report.before.isEmpty());
    QMap<QString, QByteArray> expectedAfter = report.before;
    if (!replaced.isEmpty()) {
        QVERIFY(expectedAfter.contains(replaced));
        // Type, mode, owner and group as before; the contents the new log.
        QByteArray &entry = expectedAfter[replaced];
        entry = entry.left(entry.indexOf('\n') + 1) + timeLogText(record);
    }
    QCOMPARE(report.after, expectedAfter);
    QCOMPARE(report.read, place == Place::FifoWithReader ? timeLogText(record) : QByteArray());
}

QTEST_GUILESS_MAIN(TestTimeLog)
#include "tst_timelog.moc"
