// Saving on Linux as the file system meets it, by what replaceFileContents returns and leaves on
// the disk: the cases of each kind of file, links, kills, slow readers, shared folders and names
// that change, races with other users made to happen at each step, full and read-only file
// systems, with the writer's system calls behind a seam.
#include "FileReplace.h"
#include "FileReplace_linux.h"
#include "FileSizeSignal.h"
#include "FolderSnapshot.h"
#include "TestFiles.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <utility>

#include <grp.h>
#include <pwd.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

/// What every save puts in: a log's length, in its CR LF lines.
const QByteArray NewLog = QByteArray("a saved log, line after line\r\n").repeated(11);

/// How a save of `bytes` under `fileName` ended, as the child's report carries it: empty once
/// they are stored, else the failure's name.
QString replaceFailure(const QString &fileName, const QByteArray &bytes = NewLog)
{
    switch (replaceFileContents(fileName, bytes)) {
    case ReplaceResult::Stored:
        return QString();
    case ReplaceResult::CannotCreate:
        return QStringLiteral("CannotCreate");
    case ReplaceResult::CannotWrite:
        return QStringLiteral("CannotWrite");
    case ReplaceResult::CannotCreateLeftHidden:
        return QStringLiteral("CannotCreateLeftHidden");
    case ReplaceResult::CannotWriteLeftHidden:
        return QStringLiteral("CannotWriteLeftHidden");
    }
    return QStringLiteral("no result");
}

enum class Place
{
    NothingThere,        // nothing under the name, an earlier log beside it
    OldLog,              // an earlier log, mode 640
    OldLogOverFileLimit, // an earlier log, and a file size limit below the new log's size
    PrivateOldLog,       // an earlier log, mode 600
    OldLogWithAcl,       // an earlier log with an access ACL and an attribute of the user's
    OldLogInAclFolder,   // an earlier log without an ACL, in a folder with a default ACL
    OtherUsersLog,       // an earlier log of another owner and group, mode 604, saved by root
    LinkToOldLog,        // a symbolic link to an earlier log
    FifoWithoutReader,
    FifoWithReader,
    FifoReaderLeaves, // a FIFO whose reader goes away just before the save writes
    FullFifo,         // a FIFO full to the brim, whose reader never reads
    Socket,
    LinkTo,    // a symbolic link to the device named in the row
    DeviceNode // a node made with mknod for the device named in the row, by root
};

/// A system call of the save that fails, as a disk or a file system might make it fail.
enum class Fault
{
    None,
    SyncFails,        // the disk takes the writes and reports an I/O error at the sync
    SyncInterrupted,  // a signal interrupts the data sync, twice
    ModeRefused,      // the mode cannot be set
    OwnerRefused,     // the owner and group cannot be set
    AttributeRefused, // the file system takes no extended attribute
    NoUnnamedFiles,   // the file system makes no unnamed (O_TMPFILE) files
    SyncFailsNamed    // no unnamed files, and the hidden file's data sync fails
};

/// How the reader of a FIFO takes a log saved into it.
enum class Reading
{
    Steady,       // a little at a time, never idle for long, longer than two seconds in all
    WriterStopped // all at once, after the saving process was stopped for three seconds
};

/// What another user left under the name in a shared folder, or a link the saver may follow.
enum class Planted
{
    LinkToVictim,     // another user's link to the saver's private file
    DanglingLink,     // another user's link to a name in the saver's private folder
    LinkToDevice,     // another user's link to /dev/full
    OthersFile,       // another user's file, which anyone may write
    OthersFileGroup,  // the same in a sticky folder that only its group may write
    OthersFifo,       // another user's FIFO, with a reader, which anyone may write
    SaversOwnLink,    // the saver's own link to the private file
    FolderOwnersLink, // the folder owner's link to the private file
    LinkUnsticky      // another user's link, in a folder anyone may write but not sticky
};

/// How the name changes between the save's look at it and its next step.
enum class Swap
{
    FifoToLink, // a FIFO turns into a link to the victim
    FifoToFile, // a FIFO turns into the victim's other name
    FileToLink  // a log turns into a link to the victim
};

/// What is written where it is, the name that a link to it takes over at the open.
enum class InPlaceKind
{
    Fifo,             // a FIFO with a reader
    FolderNotWritable // a log in a folder where no new file can be made
};

/// What a link of /proc leads to.
enum class Held
{
    Pipe,        // a pipe's writing end, through /proc/self/fd
    StdoutPipe,  // /dev/stdout, standard output being a pipe
    DeletedFile, // a file the process holds open, whose name is gone
    OpenFile     // a file the process holds open under its name
};

/// The system call before which a save is killed.
enum class KillPoint
{
    Write,
    Sync,
    Link,
    Rename
};

/// What the child saw: the save's message and how long it took, the folder before and after,
/// what a reader read.
struct ChildReport
{
    QString skip;
    QString message;
    qint64 elapsed = 0; // milliseconds
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    QByteArray read;
};

/// In the child of a FIFO case: the reader that leaves just before the save writes.
int g_leavingReader = -1;

} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fileSystemCases_data();
    void fileSystemCases();
    void linksLeadWhereTheKernelGoes_data();
    void linksLeadWhereTheKernelGoes();
    void killDuringSaveLeavesNoTemporary_data();
    void killDuringSaveLeavesNoTemporary();
    void slowReaderGetsTheWholeLog_data();
    void slowReaderGetsTheWholeLog();
    void sharedFolderKeepsOthersNames_data();
    void sharedFolderKeepsOthersNames();
    void nameChangedBetweenStepsIsNotWritten_data();
    void nameChangedBetweenStepsIsNotWritten();
    void linkSwappedInAtTheInPlaceOpenIsNotFollowed_data();
    void linkSwappedInAtTheInPlaceOpenIsNotFollowed();
    void pathLongerThanTheHiddenNameAllows();
    void procLinksAsTheKernelOpensThem_data();
    void procLinksAsTheKernelOpensThem();
    void othersNameIsNeverReplaced_data();
    void othersNameIsNeverReplaced();
    void hiddenFileIsPrivate_data();
    void hiddenFileIsPrivate();
    void keptModesAndCapabilities_data();
    void keptModesAndCapabilities();
    void inPlaceKeepsTheOldLogWithoutRoom_data();
    void inPlaceKeepsTheOldLogWithoutRoom();
    void readOnlyBeforeTheRenameSaysWhatIsLeft_data();
    void readOnlyBeforeTheRenameSaysWhatIsLeft();
    void folderIsSyncedEvenWhereUnreadable_data();
    void folderIsSyncedEvenWhereUnreadable();
    void savesWithoutProc_data();
    void savesWithoutProc();
    void rootNeverReplacesAFileThatComesAndGoes();
    void newLogGetsTheModeOfAnyNewFile_data();
    void newLogGetsTheModeOfAnyNewFile();

private:
    QString pathOf(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDirectory;
    std::unique_ptr<QScopedValueRollback<FileReplaceCalls>> m_calls;
};

void TestFileReplace::init()
{
    m_calls = std::make_unique<QScopedValueRollback<FileReplaceCalls>>(fileReplaceCalls());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    m_startDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestFileReplace::cleanup()
{
    m_calls.reset();
    QDir::setCurrent(m_startDirectory);
    // Read-only folders made by a test must not keep QTemporaryDir from removing them.
    openFoldersBelow(m_dir->path());
    m_dir.reset();
}

void TestFileReplace::fileSystemCases_data()
{
    QTest::addColumn<QString>("fileName"); // {255} and {256} stand for names of that many bytes
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("device"); // for LinkTo and DeviceNode
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("expected"); // the failure; empty for a save that succeeds
    QTest::addColumn<QString>("replaced"); // the entry that holds the new log afterwards, if any

    const QString name = QStringLiteral("time.log");
    const QString cannotCreate = QStringLiteral("CannotCreate");
    const QString writeError = QStringLiteral("CannotWrite");
    const QString none;
    QTest::newRow("file size limit, the signal as the program sets it")
        << name << Place::OldLogOverFileLimit << none << Fault::None << writeError << none;
    QTest::newRow("data sync fails")
        << name << Place::OldLog << none << Fault::SyncFails << writeError << none;
    QTest::newRow("data sync interrupted by a signal is tried again")
        << name << Place::OldLog << none << Fault::SyncInterrupted << none << name;
    QTest::newRow("another user's log keeps owner, group and mode")
        << name << Place::OtherUsersLog << none << Fault::None << none << name;
    QTest::newRow("an owner that cannot be given fails the save")
        << name << Place::OtherUsersLog << none << Fault::OwnerRefused << cannotCreate << none;
    QTest::newRow("mode 600 kept")
        << name << Place::PrivateOldLog << none << Fault::None << none << name;
    QTest::newRow("a mode that cannot be set fails the save")
        << name << Place::OldLog << none << Fault::ModeRefused << cannotCreate << none;
    // As on a file system that refuses chmod: the new file is made with that mode already.
    QTest::newRow("a mode the new file has already is not set again")
        << name << Place::PrivateOldLog << none << Fault::ModeRefused << none << name;
    QTest::newRow("access ACL and the user's attribute kept")
        << name << Place::OldLogWithAcl << none << Fault::None << none << name;
    QTest::newRow("a folder's default ACL does not reach a replaced log")
        << name << Place::OldLogInAclFolder << none << Fault::None << none << name;
    QTest::newRow("attributes the file system refuses fail the save")
        << name << Place::OldLogWithAcl << none << Fault::AttributeRefused << cannotCreate << none;
    QTest::newRow("without unnamed files a named temporary does it")
        << name << Place::OldLog << none << Fault::NoUnnamedFiles << none << name;
    QTest::newRow("without unnamed files a failed sync leaves no hidden file")
        << name << Place::OldLog << none << Fault::SyncFailsNamed << writeError << none;
    QTest::newRow("without unnamed files a failed sync of a new log leaves nothing")
        << name << Place::NothingThere << none << Fault::SyncFailsNamed << writeError << none;
    QTest::newRow("a link to a log: the target is replaced, the link stays")
        << name << Place::LinkToOldLog << none << Fault::None << none
        << QStringLiteral("target.log");
    QTest::newRow("255-byte name over an existing log")
        << QStringLiteral("{255}") << Place::OldLog << none << Fault::None << none
        << QStringLiteral("{255}");
    QTest::newRow("256-byte name") << QStringLiteral("{256}") << Place::NothingThere << none
                                   << Fault::None << cannotCreate << none;
    QTest::newRow("FIFO without a reader")
        << name << Place::FifoWithoutReader << none << Fault::None << cannotCreate << none;
    QTest::newRow("FIFO with a reader")
        << name << Place::FifoWithReader << none << Fault::None << none << none;
    QTest::newRow("FIFO whose reader leaves: a write error, not the end")
        << name << Place::FifoReaderLeaves << none << Fault::None << writeError << none;
    QTest::newRow("full FIFO that nobody reads: a write error, soon")
        << name << Place::FullFifo << none << Fault::None << writeError << none;
    QTest::newRow("socket") << name << Place::Socket << none << Fault::None << cannotCreate << none;
    QTest::newRow("link to /dev/null")
        << name << Place::LinkTo << QStringLiteral("/dev/null") << Fault::None << none << none;
    QTest::newRow("link to /dev/full") << name << Place::LinkTo << QStringLiteral("/dev/full")
                                       << Fault::None << writeError << none;
    QTest::newRow("device node of /dev/null")
        << name << Place::DeviceNode << QStringLiteral("/dev/null") << Fault::None << none << none;
    QTest::newRow("device node of /dev/full")
        << name << Place::DeviceNode << QStringLiteral("/dev/full") << Fault::None << writeError
        << none;
}

namespace {

/// Runs `work` in a child process, so that the limits, signal dispositions, mount namespace
/// and system calls it sets stay its own, and hands back what it reported. A child that dies
/// says how; one that has not reported within 20 seconds is killed as hung.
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
        // As a program starts: a broken pipe ends it unless the writer sees to it.
        std::signal(SIGPIPE, SIG_DFL);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            try {
                const ChildReport seen = work();
                out << seen.skip << seen.message << seen.elapsed << seen.before << seen.after
                    << seen.read;
            } catch (...) {
                out << QString() << QStringLiteral("unexpected exception");
            }
        }
        const bool sent = write(channel[1], bytes.constData(), bytes.size()) == bytes.size();
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    QByteArray bytes;
    const QDeadlineTimer deadline(20000);
    bool hung = false;
    for (;;) {
        pollfd report{channel[0], POLLIN, 0};
        const int ready = poll(&report, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            hung = true;
            break;
        }
        char buffer[4096];
        const ssize_t count = read(channel[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    close(channel[0]);
    if (hung && child > 0)
        kill(child, SIGKILL);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        report.message = QStringLiteral("no child");
    } else if (hung) {
        report.message = QStringLiteral("no report within 20 s");
    } else if (WIFSIGNALED(status)) {
        report.message = QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
    } else {
        QDataStream in(bytes);
        in >> report.skip >> report.message >> report.elapsed >> report.before >> report.after >>
            report.read;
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

/// Runs setfacl with `arguments`; an empty string when it worked, else why not.
QString giveAccess(const QStringList &arguments)
{
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), arguments);
    if (!setfacl.waitForFinished())
        return QStringLiteral("cannot run setfacl (Debian package acl)");
    const QString said = QString::fromLocal8Bit(setfacl.readAllStandardError());
    if (setfacl.exitCode() != 0)
        return said.contains(QStringLiteral("not supported"))
                   ? QStringLiteral("skip: the test folder's file system has no ACLs")
                   : QStringLiteral("setfacl failed: ") + said;
    return QString();
}

/// Makes the system call that `fault` names fail in this process, the others go on to the
/// system.
void putFault(Fault fault)
{
    FileReplaceCalls &calls = fileReplaceCalls();
    switch (fault) {
    case Fault::None:
        return;
    case Fault::SyncFails:
        calls.fdatasync = [](int) {
            errno = EIO;
            return -1;
        };
        return;
    case Fault::SyncInterrupted:
        calls.fdatasync = [](int fd) {
            static int interruptions = 2;
            if (interruptions-- > 0) {
                errno = EINTR;
                return -1;
            }
            return systemFileReplaceCalls().fdatasync(fd);
        };
        return;
    case Fault::ModeRefused:
        calls.fchmod = [](int, mode_t) {
            errno = EPERM;
            return -1;
        };
        return;
    case Fault::OwnerRefused:
        calls.fchown = [](int, uid_t, gid_t) {
            errno = EPERM;
            return -1;
        };
        return;
    case Fault::AttributeRefused:
        calls.fsetxattr = [](int, const char *, const void *, size_t, int) {
            errno = ENOTSUP;
            return -1;
        };
        return;
    case Fault::SyncFailsNamed:
        calls.fdatasync = [](int) {
            errno = EIO;
            return -1;
        };
        Q_FALLTHROUGH();
    case Fault::NoUnnamedFiles:
        calls.openat = [](int folder, const char *name, int flags, mode_t mode) {
            if ((flags & O_TMPFILE) == O_TMPFILE) {
                errno = EOPNOTSUPP;
                return -1;
            }
            return systemFileReplaceCalls().openat(folder, name, flags, mode);
        };
        return;
    }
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
    case Place::OldLogOverFileLimit:
        if (!writeOldLog(name, 0640))
            return QStringLiteral("cannot write the earlier log");
        return QString();
    case Place::PrivateOldLog:
        if (!writeOldLog(name, 0600))
            return QStringLiteral("cannot write the earlier log");
        return QString();
    case Place::OldLogWithAcl: {
        if (!writeOldLog(name, 0640))
            return QStringLiteral("cannot write the earlier log");
        if (setxattr(name.constData(), "user.tolvanic", "kept", 4, 0) != 0)
            return errno == ENOTSUP
                       ? QStringLiteral("skip: the test folder's file system has no attributes")
                       : QStringLiteral("cannot set an attribute");
        // As a user would give a colleague access; the group bits then show the ACL's mask.
        return giveAccess({QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), fileName});
    }
    case Place::OldLogInAclFolder:
        if (!writeOldLog(name, 0640))
            return QStringLiteral("cannot write the earlier log");
        // Every file made in the folder from now on is the colleague's to change.
        return giveAccess(
            {QStringLiteral("-d"), QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), folder});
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
    case Place::FifoReaderLeaves:
        if (mkfifo(name.constData(), 0644) != 0)
            return QStringLiteral("cannot make the FIFO");
        if ((g_leavingReader = open(name.constData(), O_RDONLY | O_NONBLOCK)) < 0)
            return QStringLiteral("cannot open the FIFO's reader");
        // The writer's open finds the reader; its write finds none.
        fileReplaceCalls().write = [](int fd, const void *data, size_t size) {
            close(g_leavingReader);
            return systemFileReplaceCalls().write(fd, data, size);
        };
        return QString();
    case Place::FullFifo: {
        if (mkfifo(name.constData(), 0644) != 0)
            return QStringLiteral("cannot make the FIFO");
        if ((reader = open(name.constData(), O_RDONLY | O_NONBLOCK)) < 0)
            return QStringLiteral("cannot open the FIFO's reader");
        const int filler = open(name.constData(), O_WRONLY | O_NONBLOCK);
        if (filler < 0)
            return QStringLiteral("cannot open the FIFO to fill it");
        const QByteArray block(4096, 'x');
        while (write(filler, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == EAGAIN;
        close(filler);
        return full ? QString() : QStringLiteral("cannot fill the FIFO");
    }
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

void TestFileReplace::fileSystemCases()
{
    QFETCH(QString, fileName);
    QFETCH(Place, place);
    QFETCH(QString, device);
    QFETCH(Fault, fault);
    QFETCH(QString, expected);
    QFETCH(QString, replaced);

    // Names that fill the file system's 255-byte limit, and one byte more.
    for (const int length : {255, 256}) {
        const QString placeholder = QStringLiteral("{%1}").arg(length);
        const QString longName = QString(length - 4, u'n') + QStringLiteral(".log");
        fileName.replace(placeholder, longName);
        replaced.replace(placeholder, longName);
    }
    const QString folder = m_dir->path();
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
        putFault(fault);
        seen.before = snapshot(folder);
        QElapsedTimer clock;
        clock.start();
        seen.message = replaceFailure(fileName);
        seen.elapsed = clock.elapsed();
        seen.after = snapshot(folder);
        if (place == Place::FifoWithReader) {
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
        entry = entry.left(entry.indexOf('\n') + 1) + NewLog;
    }
    QCOMPARE(report.after, expectedAfter);
    QCOMPARE(report.read, place == Place::FifoWithReader ? NewLog : QByteArray());
    // The window may not freeze: a reader that takes nothing holds the save a short while only.
    if (place == Place::FullFifo)
        QVERIFY2(report.elapsed < 5000, qPrintable(QStringLiteral("%1 ms").arg(report.elapsed)));
}

void TestFileReplace::linksLeadWhereTheKernelGoes_data()
{
    QTest::addColumn<QStringList>(
        "tree"); // "folder/", "file", "link -> target"; {root} is absolute
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written"); // the file that holds the new log; empty: none may

    const QString name = QStringLiteral("time.log");
    QTest::newRow("relative link")
        << QStringList{QStringLiteral("target.log"), QStringLiteral("time.log -> target.log")}
        << name << QStringLiteral("target.log");
    QTest::newRow("absolute link")
        << QStringList{QStringLiteral("real/"), QStringLiteral("real/target.log"),
                       QStringLiteral("time.log -> {root}/real/target.log")}
        << name << QStringLiteral("real/target.log");
    QTest::newRow("'..' after a linked folder leaves where that folder leads")
        << QStringList{QStringLiteral("real/"),
                       QStringLiteral("real/deep/"),
                       QStringLiteral("real/target.txt"),
                       QStringLiteral("here/"),
                       QStringLiteral("here/sub -> ../real/deep"),
                       QStringLiteral("here/link.txt -> sub/../target.txt")}
        << QStringLiteral("here/link.txt") << QStringLiteral("real/target.txt");
    QTest::newRow("'..' after a linked folder in the name itself")
        << QStringList{QStringLiteral("real/"), QStringLiteral("real/deep/"),
                       QStringLiteral("real/time.log"), QStringLiteral("sub -> real/deep")}
        << QStringLiteral("sub/../time.log") << QStringLiteral("real/time.log");
    QTest::newRow("chain, each target read from its own link's folder")
        << QStringList{QStringLiteral("a/"),
                       QStringLiteral("b/"),
                       QStringLiteral("b/target.log"),
                       QStringLiteral("time.log -> a/first"),
                       QStringLiteral("a/first -> ../b/second"),
                       QStringLiteral("b/second -> target.log")}
        << name << QStringLiteral("b/target.log");
    QTest::newRow("dangling link: its target is made, the link stays")
        << QStringList{QStringLiteral("time.log -> new.log")} << name << QStringLiteral("new.log");
    QTest::newRow("dangling link into a missing folder")
        << QStringList{QStringLiteral("time.log -> missing/new.log")} << name << QString();
    QTest::newRow("loop of two links") << QStringList{QStringLiteral("time.log -> other.log"),
                                                      QStringLiteral("other.log -> time.log")}
                                       << name << QString();
    QTest::newRow("link to itself")
        << QStringList{QStringLiteral("time.log -> time.log")} << name << QString();
    QTest::newRow("link to a folder")
        << QStringList{QStringLiteral("logs/"), QStringLiteral("time.log -> logs")} << name
        << QString();
}

namespace {

/// Where a link leads changes when a save makes its target: only the link's own text is kept.
QMap<QString, QByteArray> withoutReach(QMap<QString, QByteArray> entries)
{
    for (QByteArray &entry : entries)
        if (entry.startsWith("link "))
            entry.truncate(entry.lastIndexOf(" to "));
    return entries;
}

} // namespace

void TestFileReplace::linksLeadWhereTheKernelGoes()
{
    QFETCH(QStringList, tree);
    QFETCH(QString, fileName);
    QFETCH(QString, written);

    for (QString item : std::as_const(tree)) {
        item.replace(QStringLiteral("{root}"), m_dir->path());
        const qsizetype arrow = item.indexOf(QStringLiteral(" -> "));
        if (arrow >= 0)
            QVERIFY2(symlink(QFile::encodeName(item.mid(arrow + 4)).constData(),
                             QFile::encodeName(item.left(arrow)).constData()) == 0,
                     qPrintable(item));
        else if (item.endsWith(u'/'))
            QVERIFY2(QDir().mkdir(item), qPrintable(item));
        else
            QVERIFY2(writeFile(item, EarlierLog), qPrintable(item));
    }
    QMap<QString, QByteArray> before = withoutReach(snapshot(m_dir->path()));
    QCOMPARE(replaceFailure(fileName),
             written.isEmpty() ? QStringLiteral("CannotCreate") : QString());
    QMap<QString, QByteArray> after = withoutReach(snapshot(m_dir->path()));
    if (!written.isEmpty()) {
        QVERIFY2(after.contains(written), qPrintable(after.keys().join(u' ')));
        const QByteArray entry = after.take(written);
        const qsizetype lineEnd = entry.indexOf('\n') + 1;
        QVERIFY2(entry.startsWith("file "), entry.constData());
        QCOMPARE(entry.mid(lineEnd), NewLog);
        // Type, mode, owner, group and attributes kept, where there was a file.
        if (before.contains(written))
            QCOMPARE(entry.left(lineEnd), before.take(written).left(lineEnd));
    }
    // Every link as it was, nothing else made or changed.
    QCOMPARE(after, before);
}

void TestFileReplace::killDuringSaveLeavesNoTemporary_data()
{
    QTest::addColumn<KillPoint>("killedBefore");
    QTest::addColumn<bool>("unnamed");  // whether the file system makes unnamed files
    QTest::addColumn<bool>("leftOver"); // whether a hidden temporary with the new log remains

    QTest::newRow("killed before the write") << KillPoint::Write << true << false;
    QTest::newRow("killed before the sync") << KillPoint::Sync << true << false;
    QTest::newRow("killed before the new log gets a name") << KillPoint::Link << true << false;
    // The one instant a kill can leave something: the name given for the rename alone.
    QTest::newRow("killed between naming the new log and the rename")
        << KillPoint::Rename << true << true;
    QTest::newRow("without unnamed files, killed before the sync")
        << KillPoint::Sync << false << true;
}

void TestFileReplace::killDuringSaveLeavesNoTemporary()
{
    QFETCH(KillPoint, killedBefore);
    QFETCH(bool, unnamed);
    QFETCH(bool, leftOver);

    if (unnamed) {
        const int probe = open(QFile::encodeName(m_dir->path()).constData(),
                               O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe < 0)
            QSKIP("the test folder's file system makes no unnamed files (O_TMPFILE)");
        close(probe);
    }
    const QString name = QStringLiteral("time.log");
    QVERIFY(writeFile(name, EarlierLog));
    const QMap<QString, QByteArray> before = snapshot(m_dir->path());

    const ChildReport report = inChild([&] {
        putFault(unnamed ? Fault::None : Fault::NoUnnamedFiles);
        FileReplaceCalls &calls = fileReplaceCalls();
        switch (killedBefore) {
        case KillPoint::Write:
            calls.write = [](int, const void *, size_t) -> ssize_t {
                raise(SIGKILL);
                return -1;
            };
            break;
        case KillPoint::Sync:
            calls.fdatasync = [](int) {
                raise(SIGKILL);
                return -1;
            };
            break;
        case KillPoint::Link:
            calls.linkat = [](int, const char *, int, const char *, int) {
                raise(SIGKILL);
                return -1;
            };
            break;
        case KillPoint::Rename:
            calls.renameat2 = [](int, const char *, int, const char *, unsigned int) {
                raise(SIGKILL);
                return -1;
            };
            break;
        }
        ChildReport seen;
        seen.message = QStringLiteral("not killed: ") + replaceFailure(name);
        return seen;
    });

    QCOMPARE(report.message, QStringLiteral("killed by signal %1").arg(SIGKILL));
    QMap<QString, QByteArray> after = snapshot(m_dir->path());
    // The old log whole under its name, whatever else stays.
    QCOMPARE(after.take(name), before.value(name));
    if (leftOver) {
        QCOMPARE(after.size(), 1);
        QVERIFY2(after.firstKey().startsWith(QStringLiteral(".tolvanic-")),
                 qPrintable(after.firstKey()));
    } else {
        QCOMPARE(after.keys(), QStringList());
    }
}

void TestFileReplace::slowReaderGetsTheWholeLog_data()
{
    QTest::addColumn<Reading>("reading");

    QTest::newRow("a slow, steady reader") << Reading::Steady;
    QTest::newRow("the saving process stopped for three seconds") << Reading::WriterStopped;
}

void TestFileReplace::slowReaderGetsTheWholeLog()
{
    QFETCH(Reading, reading);

    const QString name = QStringLiteral("time.log");
    QVERIFY(mkfifo(QFile::encodeName(name).constData(), 0644) == 0);
    // Open before the save starts, so that the save's open finds a reader.
    const int reader = open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const auto closeReader = qScopeGuard([reader] { close(reader); });
    const QByteArray log = QByteArray(1000000, 'x') + NewLog;

    int channel[2];
    QVERIFY(pipe(channel) == 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(channel[0]);
        std::signal(SIGPIPE, SIG_DFL);
        const QByteArray message = replaceFailure(name, log).toUtf8();
        _exit(write(channel[1], message.constData(), size_t(message.size())) == message.size() ? 0
                                                                                               : 1);
    }
    close(channel[1]);
    QVERIFY(writer > 0);

    QByteArray read;
    QByteArray message;
    bool reported = false;
    bool stopped = reading != Reading::WriterStopped;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (!stopped) {
            int queued = 0;
            if (ioctl(reader, FIONREAD, &queued) == 0 && queued >= fcntl(reader, F_GETPIPE_SZ)) {
                // The save now waits for room, and does so stopped.
                kill(writer, SIGSTOP);
                QTest::qSleep(3000);
                kill(writer, SIGCONT);
                stopped = true;
            } else {
                QTest::qSleep(10);
                continue;
            }
        }
        char buffer[32768];
        const ssize_t count = ::read(reader, buffer, sizeof buffer);
        if (count > 0) {
            read.append(buffer, count);
            if (reading == Reading::Steady)
                QTest::qSleep(150);
            continue;
        }
        // Empty: done once the save has said how it ended.
        if (reported)
            break;
        pollfd said{channel[0], POLLIN, 0};
        if (poll(&said, 1, 10) > 0) {
            char text[4096];
            const ssize_t length = ::read(channel[0], text, sizeof text);
            if (length > 0)
                message.append(text, length);
            else
                reported = true;
        }
    }
    close(channel[0]);
    if (!reported)
        kill(writer, SIGKILL);
    int status = 0;
    QCOMPARE(waitpid(writer, &status, 0), writer);
    QVERIFY2(reported, "no end of the save within 60 s");
    QCOMPARE(QString::fromUtf8(message), QString());
    QCOMPARE(read.size(), log.size());
    QVERIFY(read == log);
}

namespace {

/// A user id that no account has, for a user of a test's own.
uid_t unusedId(uid_t from)
{
    uid_t id = from;
    while (getpwuid(id) || getgrgid(gid_t(id)))
        ++id;
    return id;
}

/// A folder under /tmp that other users can pass through, as a shared folder's parent is,
/// removed with all it holds at the end.
class Arena
{
public:
    Arena()
    {
        // Named with the stem of the build's names in /tmp, which the surroundings check knows.
        QByteArray name = qgetenv("TOLVANIC_TMP_STEM");
        if (name.isEmpty())
            name = "/tmp/tolvanic";
        name += "-shared.XXXXXX";
        if (mkdtemp(name.data()) && chmod(name.constData(), 0755) == 0)
            m_path = QFile::decodeName(name);
    }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    bool isValid() const { return !m_path.isEmpty(); }
    QByteArray file(const char *name) const { return QFile::encodeName(m_path) + '/' + name; }
    QString path() const { return m_path; }

private:
    QString m_path;
};

/// Called once when the save first looks at the name "time.log", after the look.
void (*g_betweenSteps)() = nullptr;

QByteArray g_victim;

} // namespace

void TestFileReplace::sharedFolderKeepsOthersNames_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("saved"); // whether the save may go on, into the private file

    for (const bool asRoot : {true, false}) {
        const char *who = asRoot ? "root" : "a user";
        const auto row = [&](const char *what, Planted planted, bool saved) {
            QTest::addRow("%s, %s", who, what) << asRoot << planted << saved;
        };
        row("another user's link to a private file", Planted::LinkToVictim, false);
        row("another user's dangling link", Planted::DanglingLink, false);
        row("another user's link to a device", Planted::LinkToDevice, false);
        row("another user's file", Planted::OthersFile, false);
        row("another user's FIFO", Planted::OthersFifo, false);
        row("the saver's own link", Planted::SaversOwnLink, true);
        row("the folder owner's link", Planted::FolderOwnersLink, true);
        row("another user's link in a folder that is not sticky", Planted::LinkUnsticky, true);
    }
    QTest::addRow("root, another user's file in a sticky folder of a group")
        << true << Planted::OthersFileGroup << false;
}

void TestFileReplace::sharedFolderKeepsOthersNames()
{
    QFETCH(bool, asRoot);
    QFETCH(Planted, planted);
    QFETCH(bool, saved);

    if (geteuid() != 0)
        QSKIP("acting as other users needs root");
    // Two users of the test's own: the one who plants, and one who saves when root does not.
    const uid_t other = unusedId(61000);
    const uid_t saver = asRoot ? 0 : unusedId(other + 1);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray shared = arena.file("shared");
    const QByteArray home = arena.file("home");
    const QByteArray victim = home + "/important.conf";
    const QByteArray name = shared + "/time.log";
    const QByteArray victimsBytes = "the saver's own settings\n";

    const mode_t sharedMode = planted == Planted::OthersFileGroup ? 01770
                              : planted == Planted::LinkUnsticky  ? 0777
                                                                  : 01777;
    QVERIFY(mkdir(shared.constData(), 0700) == 0 && chmod(shared.constData(), sharedMode) == 0);
    QVERIFY(mkdir(home.constData(), 0700) == 0 && chown(home.constData(), saver, saver) == 0);
    QVERIFY(writeFile(QFile::decodeName(victim), victimsBytes));
    QVERIFY(chmod(victim.constData(), 0600) == 0 && chown(victim.constData(), saver, saver) == 0);
    const auto plantLink = [&](const QByteArray &target, uid_t owner) {
        return symlink(target.constData(), name.constData()) == 0 &&
               lchown(name.constData(), owner, owner) == 0;
    };
    int reader = -1;
    switch (planted) {
    case Planted::LinkToVictim:
    case Planted::LinkUnsticky:
        QVERIFY(plantLink(victim, other));
        break;
    case Planted::DanglingLink:
        QVERIFY(plantLink(home + "/new.conf", other));
        break;
    case Planted::LinkToDevice:
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        QVERIFY(plantLink("/dev/full", other));
        break;
    case Planted::OthersFile:
    case Planted::OthersFileGroup:
        QVERIFY(writeFile(QFile::decodeName(name), "the other user's bytes\n"));
        QVERIFY(chmod(name.constData(), 0666) == 0 && chown(name.constData(), other, other) == 0);
        break;
    case Planted::OthersFifo:
        QVERIFY(mkfifo(name.constData(), 0666) == 0 && chmod(name.constData(), 0666) == 0 &&
                chown(name.constData(), other, other) == 0);
        reader = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        break;
    case Planted::SaversOwnLink:
        QVERIFY(plantLink(victim, saver));
        break;
    case Planted::FolderOwnersLink:
        QVERIFY(plantLink(victim, 0));
        break;
    }
    const auto closeReader = qScopeGuard([reader] {
        if (reader >= 0)
            close(reader);
    });

    const QString fileName = QFile::decodeName(name);
    const QMap<QString, QByteArray> before = snapshot(arena.path());
    const ChildReport report = inChild([&] {
        ChildReport seen;
        if (!asRoot && (setgroups(0, nullptr) != 0 || setresgid(saver, saver, saver) != 0 ||
                        setresuid(saver, saver, saver) != 0)) {
            seen.message = QStringLiteral("cannot become the saving user");
            return seen;
        }
        seen.message = replaceFailure(fileName);
        return seen;
    });

    QCOMPARE(report.message, saved ? QString() : QStringLiteral("CannotCreate"));
    QMap<QString, QByteArray> expected = before;
    if (saved) {
        QByteArray &entry = expected[QStringLiteral("home/important.conf")];
        entry = entry.left(entry.indexOf('\n') + 1) + NewLog;
    }
    // Every name, owner, mode and byte as before, but for the private file the save was for.
    QCOMPARE(snapshot(arena.path()), expected);
    if (reader >= 0) {
        char byte;
        QCOMPARE(read(reader, &byte, 1), ssize_t(0));
    }
}

void TestFileReplace::nameChangedBetweenStepsIsNotWritten_data()
{
    QTest::addColumn<Swap>("swap");

    QTest::newRow("a FIFO that turns into a link") << Swap::FifoToLink;
    QTest::newRow("a FIFO that turns into a file") << Swap::FifoToFile;
    QTest::newRow("a log that turns into a link") << Swap::FileToLink;
}

void TestFileReplace::nameChangedBetweenStepsIsNotWritten()
{
    QFETCH(Swap, swap);

    const QByteArray name = "time.log";
    g_victim = QFile::encodeName(pathOf(QStringLiteral("victim.conf")));
    QVERIFY(writeFile(QFile::decodeName(g_victim), QByteArray(2000, 'v')));
    int reader = -1;
    if (swap == Swap::FileToLink) {
        QVERIFY(writeFile(QFile::decodeName(name), EarlierLog));
    } else {
        QVERIFY(mkfifo(name.constData(), 0644) == 0);
        reader = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    }
    const auto closeReader = qScopeGuard([reader] {
        if (reader >= 0)
            close(reader);
    });
    switch (swap) {
    case Swap::FifoToLink:
    case Swap::FileToLink:
        g_betweenSteps = [] {
            unlink("time.log");
            symlink(g_victim.constData(), "time.log");
        };
        break;
    case Swap::FifoToFile:
        g_betweenSteps = [] {
            unlink("time.log");
            link(g_victim.constData(), "time.log");
        };
        break;
    }
    fileReplaceCalls().fstatat = [](int folder, const char *entry, struct stat *info, int flags) {
        const int result = systemFileReplaceCalls().fstatat(folder, entry, info, flags);
        if (g_betweenSteps && qstrcmp(entry, "time.log") == 0)
            std::exchange(g_betweenSteps, nullptr)();
        return result;
    };

    QCOMPARE(replaceFailure(QFile::decodeName(name)), QStringLiteral("CannotCreate"));
    QCOMPARE(readAll(QFile::decodeName(g_victim)), QByteArray(2000, 'v'));
    QVERIFY(!g_betweenSteps);
}

void TestFileReplace::linkSwappedInAtTheInPlaceOpenIsNotFollowed_data()
{
    QTest::addColumn<InPlaceKind>("kind");
    QTest::newRow("a FIFO") << InPlaceKind::Fifo;
    QTest::newRow("a log in a folder that takes no new file") << InPlaceKind::FolderNotWritable;
}

// The name is the one looked at until the very open that writes into it, where it becomes a
// link to that same FIFO or file moved aside: the link is not followed, though it leads to
// the very node that was looked at.
void TestFileReplace::linkSwappedInAtTheInPlaceOpenIsNotFollowed()
{
    QFETCH(InPlaceKind, kind);

    int reader = -1;
    if (kind == InPlaceKind::Fifo) {
        QVERIFY(mkfifo("time.log", 0644) == 0);
        reader = open("time.log", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    } else {
        QVERIFY(writeFile(QStringLiteral("time.log"), EarlierLog));
        // No new file beside it, as in a folder the saver may not write.
        fileReplaceCalls().openat = [](int folder, const char *name, int flags, mode_t mode) {
            if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
                errno = EACCES;
                return -1;
            }
            return systemFileReplaceCalls().openat(folder, name, flags, mode);
        };
    }
    const auto closeReader = qScopeGuard([reader] {
        if (reader >= 0)
            close(reader);
    });
    static FileReplaceCalls passOn;
    passOn = fileReplaceCalls();
    static bool swapped;
    swapped = false;
    fileReplaceCalls().openat = [](int folder, const char *name, int flags, mode_t mode) {
        if (!swapped && (flags & O_ACCMODE) == O_WRONLY && qstrcmp(name, "time.log") == 0) {
            swapped = rename("time.log", "moved.log") == 0 && symlink("moved.log", "time.log") == 0;
        }
        return passOn.openat(folder, name, flags, mode);
    };

    QCOMPARE(replaceFailure(QStringLiteral("time.log")), QStringLiteral("CannotCreate"));
    QVERIFY(swapped);
    if (kind == InPlaceKind::Fifo) {
        char byte;
        QCOMPARE(read(reader, &byte, 1), ssize_t(0)); // no writer came
    } else {
        QCOMPARE(readAll(QStringLiteral("moved.log")), EarlierLog);
    }
}

void TestFileReplace::pathLongerThanTheHiddenNameAllows()
{
    // Folders down to a path of 4,090 bytes, within what the kernel opens (4,095), with a short
    // name at the end: a hidden name beside it would be too long for any path.
    const QByteArray name = "time.log";
    QByteArray path = QFile::encodeName(m_dir->path());
    const qsizetype folders = 4090 - 1 - name.size();
    while (path.size() < folders) {
        // The last folder's name takes what is left, the others 200 bytes each.
        const qsizetype left = folders - path.size() - 1;
        path += '/' + QByteArray(left > 255 ? 200 : left, 'd');
        QVERIFY2(mkdir(path.constData(), 0700) == 0, strerror(errno));
    }
    path += '/' + name;
    QCOMPARE(path.size(), 4090);
    const QString fileName = QFile::decodeName(path);

    for (int save = 1; save <= 2; ++save) {
        QCOMPARE(replaceFailure(fileName), QString());
        QCOMPARE(readAll(fileName), NewLog);
    }
}

void TestFileReplace::procLinksAsTheKernelOpensThem_data()
{
    QTest::addColumn<Held>("held");

    QTest::newRow("a pipe through /proc/self/fd") << Held::Pipe;
    QTest::newRow("/dev/stdout, a pipe") << Held::StdoutPipe;
    QTest::newRow("a file whose name is gone") << Held::DeletedFile;
    QTest::newRow("a file held open under its name") << Held::OpenFile;
}

void TestFileReplace::procLinksAsTheKernelOpensThem()
{
    QFETCH(Held, held);

    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        QSKIP("no /proc on this system");
    if (held == Held::StdoutPipe && !QFileInfo(QStringLiteral("/dev/stdout")).isSymLink())
        QSKIP("no /dev/stdout link on this system");
    const QString folder = m_dir->path();
    const ChildReport report = inChild([&] {
        ChildReport seen;
        int readable = -1;
        int writable = -1;
        if (held == Held::Pipe || held == Held::StdoutPipe) {
            int ends[2];
            if (pipe(ends) != 0)
                return seen;
            readable = ends[0];
            writable = held == Held::StdoutPipe ? dup2(ends[1], STDOUT_FILENO) : ends[1];
        } else {
            writable = open("held.log", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            readable = writable;
            if (writable < 0 || write(writable, EarlierLog.constData(),
                                      size_t(EarlierLog.size())) != EarlierLog.size())
                return seen;
            if (held == Held::DeletedFile)
                unlink("held.log");
        }
        const QString name = held == Held::StdoutPipe
                                 ? QStringLiteral("/dev/stdout")
                                 : QStringLiteral("/proc/self/fd/%1").arg(writable);
        seen.before = snapshot(folder);
        seen.message = replaceFailure(name);
        seen.after = snapshot(folder);
        char buffer[4096];
        ssize_t count;
        off_t offset = 0;
        // A pipe is read until empty; a file from its start, through the descriptor held.
        if (held == Held::Pipe || held == Held::StdoutPipe)
            fcntl(readable, F_SETFL, O_NONBLOCK);
        while ((count = held == Held::Pipe || held == Held::StdoutPipe
                            ? read(readable, buffer, sizeof buffer)
                            : pread(readable, buffer, sizeof buffer, offset)) > 0) {
            seen.read.append(buffer, count);
            offset += count;
        }
        return seen;
    });

    QCOMPARE(report.message, QString());
    QVERIFY(!report.before.isEmpty() || held != Held::OpenFile);
    // Nothing new made beside the test's files, no file named after a link's text.
    QMap<QString, QByteArray> expectedAfter = report.before;
    if (held == Held::OpenFile) {
        QByteArray &entry = expectedAfter[QStringLiteral("held.log")];
        entry = entry.left(entry.indexOf('\n') + 1) + NewLog;
    }
    QCOMPARE(report.after, expectedAfter);
    QCOMPARE(report.read, NewLog);
}

namespace {

/// A step of a save at which someone else acts, the first time the save reaches it.
enum class Step
{
    Create,   // the new file is made
    Write,    // the log is written into it
    DataSync, // its data is synced
    Mode,     // its mode is set
    Sync,     // it is synced with its permissions
    Link,     // it is linked under a name
    Rename    // it is renamed, or exchanged, with the name
};

/// How the file system under the folder makes and names new files.
enum class Route
{
    Unnamed,         // unnamed (O_TMPFILE) files
    Named,           // no unnamed files: a hidden file
    NamedPlainRename // no unnamed files, and no renameat2 flags (RENAME_NOREPLACE, EXCHANGE)
};

/// What another user does to the name at the step.
enum class Change
{
    Appears, // creates a file of theirs under the name that was free, O_EXCL
    Changes, // the folder's owner puts a file of theirs over the saver's old log
    Goes     // the folder's owner deletes the saver's old log
};

Step g_pauseAt = Step::Create;
std::function<void()> g_atPause;

/// Runs what the test does at the pause, once.
void pause(Step step)
{
    if (step == g_pauseAt && g_atPause)
        std::exchange(g_atPause, nullptr)();
}

/// Runs `work` in a child as `user` (its own group too), and hands back its exit status; 255
/// where it could not become that user.
int asUser(uid_t user, const std::function<int()> &work)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
            setresuid(user, user, user) != 0)
            _exit(255);
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 254;
    return WEXITSTATUS(status);
}

/// Puts pauses into every step of the save, for `g_atPause` at `g_pauseAt`, and makes the file
/// system's routes those of `route`.
void putPausesAndRoute(Route route)
{
    static Route s_route;
    s_route = route;
    FileReplaceCalls &calls = fileReplaceCalls();
    calls.openat = [](int folder, const char *name, int flags, mode_t mode) {
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        if (unnamed || (flags & O_CREAT))
            pause(Step::Create);
        if (unnamed && s_route != Route::Unnamed) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return systemFileReplaceCalls().openat(folder, name, flags, mode);
    };
    calls.write = [](int fd, const void *data, size_t size) {
        pause(Step::Write);
        return systemFileReplaceCalls().write(fd, data, size);
    };
    calls.fdatasync = [](int fd) {
        pause(Step::DataSync);
        return systemFileReplaceCalls().fdatasync(fd);
    };
    calls.fchmod = [](int fd, mode_t mode) {
        pause(Step::Mode);
        return systemFileReplaceCalls().fchmod(fd, mode);
    };
    calls.fsync = [](int fd) {
        pause(Step::Sync);
        return systemFileReplaceCalls().fsync(fd);
    };
    calls.linkat = [](int fromFolder, const char *from, int toFolder, const char *to, int flags) {
        pause(Step::Link);
        return systemFileReplaceCalls().linkat(fromFolder, from, toFolder, to, flags);
    };
    calls.renameat2 = [](int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags) {
        pause(Step::Rename);
        if (flags != 0 && s_route == Route::NamedPlainRename) {
            errno = EINVAL;
            return -1;
        }
        return systemFileReplaceCalls().renameat2(fromFolder, from, toFolder, to, flags);
    };
}

/// The hidden files in `folder`, by name.
QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".tolvanic-*")}, QDir::Files | QDir::Hidden);
}

const QByteArray OthersBytes = "the other user's log, which must survive\n";

} // namespace

void TestFileReplace::othersNameIsNeverReplaced_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<Change>("change");
    QTest::addColumn<Step>("step");

    const QList<QPair<Route, const char *>> routes = {
        {Route::Unnamed, "unnamed file"},
        {Route::Named, "hidden file"},
        {Route::NamedPlainRename, "hidden file, plain rename only"}};
    const QList<QPair<Change, const char *>> changes = {
        {Change::Appears, "another user's file appears"},
        {Change::Changes, "the old log turns into another user's file"},
        {Change::Goes, "the old log goes"}};
    const QList<QPair<Step, const char *>> steps = {
        {Step::Create, "making the new file"}, {Step::Write, "writing"},
        {Step::DataSync, "the data sync"},     {Step::Mode, "setting the mode"},
        {Step::Sync, "the last sync"},         {Step::Link, "linking"},
        {Step::Rename, "the rename"}};
    for (const auto &[route, routeName] : routes) {
        for (const auto &[change, changeName] : changes) {
            for (const auto &[step, stepName] : steps) {
                // A hidden file is linked only for a new log where renameat2 cannot create,
                // an unnamed one renamed only where it replaces a log.
                if (step == Step::Link && route == Route::Named)
                    continue;
                if (step == Step::Link && route == Route::NamedPlainRename &&
                    change != Change::Appears)
                    continue;
                if (step == Step::Rename && route == Route::Unnamed && change == Change::Appears)
                    continue;
                QTest::addRow("%s, %s before %s", routeName, changeName, stepName)
                    << route << change << step;
            }
        }
    }
}

void TestFileReplace::othersNameIsNeverReplaced()
{
    QFETCH(Route, route);
    QFETCH(Change, change);
    QFETCH(Step, step);

    if (geteuid() != 0)
        QSKIP("acting as another user needs root");
    // Root saves into a shared sticky folder: one of root's own where another user's file
    // appears, else one of the other user's, who may change or delete any name in it.
    const uid_t other = unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray shared = arena.file("shared");
    QVERIFY(mkdir(shared.constData(), 0700) == 0 && chmod(shared.constData(), 01777) == 0);
    if (change != Change::Appears)
        QVERIFY(chown(shared.constData(), other, other) == 0);
    const QByteArray name = shared + "/log.txt";
    if (change != Change::Appears) {
        QVERIFY(writeFile(QFile::decodeName(name), EarlierLog));
        QVERIFY(chmod(name.constData(), 0640) == 0);
    }
    static QByteArray s_name;
    static QByteArray s_theirs;
    static Change s_change;
    static uid_t s_other;
    s_name = name;
    s_theirs = shared + "/theirs.tmp";
    s_change = change;
    s_other = other;
    static QByteArray s_seen; // the name's entry right after the change, as the other user left it
    s_seen.clear();
    g_pauseAt = step;
    g_atPause = [] {
        const int status = asUser(s_other, [] {
            if (s_change == Change::Goes)
                return unlink(s_name.constData()) == 0 ? 0 : 1;
            const QByteArray target = s_change == Change::Appears ? s_name : s_theirs;
            const int fd = open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || fchmod(fd, 0644) != 0 ||
                write(fd, OthersBytes.constData(), size_t(OthersBytes.size())) !=
                    OthersBytes.size())
                return 2;
            close(fd);
            if (s_change == Change::Changes &&
                rename(s_theirs.constData(), s_name.constData()) != 0)
                return 3;
            return 0;
        });
        s_seen = status == 0 ? QByteArray("done") : "failed with " + QByteArray::number(status);
    };
    putPausesAndRoute(route);

    const QMap<QString, QByteArray> before = snapshot(arena.path());
    const QString result = replaceFailure(QFile::decodeName(name));
    const QMap<QString, QByteArray> after = snapshot(arena.path());
    QCOMPARE(s_seen, QByteArray("done"));

    QMap<QString, QByteArray> expected = before;
    const QString entry = QStringLiteral("shared/log.txt");
    if (change == Change::Goes) {
        // The name was free at the end: the new log takes it, with what the old one had.
        QCOMPARE(result, QString());
        QByteArray &kept = expected[entry];
        kept = kept.left(kept.indexOf('\n') + 1) + NewLog;
    } else {
        QCOMPARE(result, QStringLiteral("CannotCreate"));
        expected[entry] = "file 644 " + QByteArray::number(other) + ':' +
                          QByteArray::number(other) + '\n' + OthersBytes;
    }
    QCOMPARE(after, expected);
}

void TestFileReplace::hiddenFileIsPrivate_data()
{
    QTest::addColumn<Step>("step");

    QTest::newRow("before its mode is set") << Step::Mode;
    QTest::newRow("while it is written") << Step::Write;
    QTest::newRow("at its data sync") << Step::DataSync;
    QTest::newRow("at its last sync") << Step::Sync;
    QTest::newRow("at the rename") << Step::Rename;
}

void TestFileReplace::hiddenFileIsPrivate()
{
    QFETCH(Step, step);

    if (geteuid() != 0)
        QSKIP("acting as another user needs root");
    // A log others may not read, in a folder anyone may enter; the file system makes no unnamed
    // files, so the new log has a name from its first moment.
    const uid_t other = unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray name = arena.file("private.log");
    QVERIFY(writeFile(QFile::decodeName(name), EarlierLog));
    // Readable by root's group alone, which the other user is not in: their open of the new log
    // may never work, though the new file needs its mode set.
    QVERIFY(chown(name.constData(), 0, 0) == 0 && chmod(name.constData(), 0640) == 0);
    static QString s_folder;
    static uid_t s_other;
    static QByteArray s_seen;
    s_folder = arena.path();
    s_other = other;
    s_seen.clear();
    g_pauseAt = step;
    g_atPause = [] {
        const QStringList hidden = hiddenFiles(s_folder);
        if (hidden.size() != 1) {
            s_seen = "hidden files: " + hidden.join(u' ').toUtf8();
            return;
        }
        static QByteArray s_hidden;
        s_hidden = QFile::encodeName(s_folder + u'/' + hidden.first());
        const int opened = asUser(s_other, [] {
            const int fd = open(s_hidden.constData(), O_RDONLY | O_CLOEXEC);
            return fd >= 0 ? 0 : errno == EACCES ? 1 : 2;
        });
        s_seen = opened == 0   ? QByteArray("opened by another user")
                 : opened == 1 ? QByteArray("refused")
                               : "failed with " + QByteArray::number(opened);
    };
    putPausesAndRoute(Route::Named);

    const QMap<QString, QByteArray> before = snapshot(arena.path());
    QCOMPARE(replaceFailure(QFile::decodeName(name)), QString());
    QCOMPARE(s_seen, QByteArray("refused"));
    QMap<QString, QByteArray> expected = before;
    QByteArray &kept = expected[QStringLiteral("private.log")];
    kept = kept.left(kept.indexOf('\n') + 1) + NewLog;
    QCOMPARE(snapshot(arena.path()), expected);
}

void TestFileReplace::keptModesAndCapabilities_data()
{
    QTest::addColumn<bool>("byRoot");
    QTest::addColumn<mode_t>("mode");
    QTest::addColumn<bool>("capability"); // a file of root's with security.capability

    QTest::newRow("set-user-ID and set-group-ID, saved by the file's owner")
        << false << mode_t(06755) << false;
    QTest::newRow("set-user-ID and set-group-ID, saved by root") << true << mode_t(06755) << false;
    QTest::newRow("sticky and set-group-ID, saved by the file's owner")
        << false << mode_t(03750) << false;
    QTest::newRow("a capability, saved by root") << true << mode_t(0755) << true;
    QTest::newRow("a capability and set-user-ID, saved by root") << true << mode_t(04755) << true;
}

void TestFileReplace::keptModesAndCapabilities()
{
    QFETCH(bool, byRoot);
    QFETCH(mode_t, mode);
    QFETCH(bool, capability);

    if (geteuid() != 0)
        QSKIP("files of other owners and capabilities need root");
    const uid_t user = unusedId(61000);
    const uid_t owner = capability ? 0 : user;
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray folder = arena.file("tools");
    const QByteArray name = folder + "/tool";
    QVERIFY(mkdir(folder.constData(), 0755) == 0 && chown(folder.constData(), owner, owner) == 0);
    QVERIFY(writeFile(QFile::decodeName(name), EarlierLog));
    QVERIFY(chown(name.constData(), owner, owner) == 0 && chmod(name.constData(), mode) == 0);
    if (capability) {
        // The kernel's form of one permitted capability, CAP_NET_BIND_SERVICE (revision 2).
        const quint32 value[5] = {qToLittleEndian<quint32>(0x02000000),
                                  qToLittleEndian<quint32>(1u << 10), 0, 0, 0};
        if (setxattr(name.constData(), "security.capability", value, sizeof value, 0) != 0)
            QSKIP("the test folder's file system takes no capabilities");
    }
    const QMap<QString, QByteArray> before = snapshot(arena.path());
    QVERIFY(before.value(QStringLiteral("tools/tool"))
                .contains(capability ? QByteArray("security.capability=")
                                     : QByteArray::number(mode, 8)));
    const ChildReport report = inChild([&] {
        ChildReport seen;
        if (!byRoot && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                        setresuid(user, user, user) != 0)) {
            seen.message = QStringLiteral("cannot become the owner");
            return seen;
        }
        seen.message = replaceFailure(QFile::decodeName(name));
        return seen;
    });

    QCOMPARE(report.message, QString());
    QMap<QString, QByteArray> expected = before;
    QByteArray &kept = expected[QStringLiteral("tools/tool")];
    kept = kept.left(kept.indexOf('\n') + 1) + NewLog;
    QCOMPARE(snapshot(arena.path()), expected);
}

namespace {

/// How a file is written where it is.
enum class InPlace
{
    ThroughProc,      // root, through /proc/self/fd/N of the file held open
    FolderNotWritable // its owner, in a folder of root's they may not write
};

/// The room the file system has for the new log.
enum class Room
{
    Enough,
    Full,              // full to the last block
    NoReserve,         // room, but no fallocate
    NoReserveFull,     // full, and no fallocate
    NoReserveWithHoles // room, no fallocate, and the old file has a hole
};

/// Mounts a small tmpfs of this process's own at `where`; empty when it worked, else why not.
QString privateTmpfs(const QByteArray &where, const char *options)
{
    if (unshare(CLONE_NEWNS) != 0)
        return QStringLiteral("skip: no private mount namespace (needs root)");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", where.constData(), "tmpfs", 0, options) != 0)
        return QStringLiteral("skip: cannot mount a private tmpfs");
    return QString();
}

/// Fills the file system of `folder` to the last byte with a file of its own.
bool fillUp(const QByteArray &folder)
{
    const QByteArray filler = folder + "/filler";
    const int fd = open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const QByteArray block(4096, 'f');
    while (fd >= 0 && write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (fd >= 0 && write(fd, block.constData(), 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    if (fd >= 0)
        close(fd);
    return full;
}

} // namespace

void TestFileReplace::inPlaceKeepsTheOldLogWithoutRoom_data()
{
    QTest::addColumn<InPlace>("inPlace");
    QTest::addColumn<Room>("room");
    QTest::addColumn<QString>("expected");

    const QString stored;
    const QString writeError = QStringLiteral("CannotWrite");
    for (const InPlace inPlace : {InPlace::ThroughProc, InPlace::FolderNotWritable}) {
        const char *how =
            inPlace == InPlace::ThroughProc ? "through /proc/self/fd" : "folder not writable";
        QTest::addRow("%s, room enough", how) << inPlace << Room::Enough << stored;
        QTest::addRow("%s, full file system", how) << inPlace << Room::Full << writeError;
        QTest::addRow("%s, room, no fallocate", how) << inPlace << Room::NoReserve << stored;
        QTest::addRow("%s, full, no fallocate", how)
            << inPlace << Room::NoReserveFull << writeError;
        QTest::addRow("%s, no fallocate, a file with a hole", how)
            << inPlace << Room::NoReserveWithHoles << writeError;
    }
}

void TestFileReplace::inPlaceKeepsTheOldLogWithoutRoom()
{
    QFETCH(InPlace, inPlace);
    QFETCH(Room, room);
    QFETCH(QString, expected);

    if (geteuid() != 0)
        QSKIP("a private tmpfs needs root");
    const uid_t user = unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray mounted = arena.file("small");
    QVERIFY(mkdir(mounted.constData(), 0755) == 0);
    const QByteArray name = mounted + "/log.txt";
    // Longer than the old log by several blocks, so that it needs room the old one never had.
    const QByteArray log = QByteArray(5 * 4096, 'n') + NewLog;
    const ChildReport report = inChild([&] {
        ChildReport seen;
        const QString problem = privateTmpfs(mounted, "size=128k,mode=0755");
        if (!problem.isEmpty()) {
            seen.skip = problem.mid(6);
            return seen;
        }
        const int fd = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // The old log behind a hole of two blocks, or from the start.
        const off_t at = room == Room::NoReserveWithHoles ? 8192 : 0;
        if (fd < 0 || pwrite(fd, EarlierLog.constData(), size_t(EarlierLog.size()), at) !=
                          EarlierLog.size()) {
            seen.message = QStringLiteral("cannot write the old log");
            return seen;
        }
        if ((room == Room::Full || room == Room::NoReserveFull) && !fillUp(mounted)) {
            seen.message = QStringLiteral("cannot fill the file system");
            return seen;
        }
        if (room == Room::NoReserve || room == Room::NoReserveFull ||
            room == Room::NoReserveWithHoles)
            fileReplaceCalls().fallocate = [](int, int, off_t, off_t) {
                errno = EOPNOTSUPP;
                return -1;
            };
        QString fileName = QFile::decodeName(name);
        if (inPlace == InPlace::ThroughProc) {
            fileName = QStringLiteral("/proc/self/fd/%1").arg(fd);
        } else {
            close(fd);
            if (chown(name.constData(), user, user) != 0 || setgroups(0, nullptr) != 0 ||
                setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0) {
                seen.message = QStringLiteral("cannot become the file's owner");
                return seen;
            }
        }
        seen.before = snapshot(QFile::decodeName(mounted));
        seen.message = replaceFailure(fileName, log);
        seen.after = snapshot(QFile::decodeName(mounted));
        return seen;
    });
    if (!report.skip.isEmpty())
        QSKIP(qPrintable(report.skip));

    QCOMPARE(report.message, expected);
    QMap<QString, QByteArray> after = report.after;
    QMap<QString, QByteArray> before = report.before;
    const QString entry = QStringLiteral("log.txt");
    const QByteArray saved = after.take(entry);
    const QByteArray old = before.take(entry);
    // Nothing made beside it; the file itself, its owner and mode as they were.
    QCOMPARE(after, before);
    QCOMPARE(saved.left(saved.indexOf('\n')), old.left(old.indexOf('\n')));
    QCOMPARE(saved.mid(saved.indexOf('\n') + 1),
             expected.isEmpty() ? log : old.mid(old.indexOf('\n') + 1));
}

void TestFileReplace::readOnlyBeforeTheRenameSaysWhatIsLeft_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("replacing");

    QTest::newRow("unnamed file over an old log") << Route::Unnamed << true;
    QTest::newRow("hidden file over an old log") << Route::Named << true;
    QTest::newRow("hidden file for a new log") << Route::Named << false;
}

void TestFileReplace::readOnlyBeforeTheRenameSaysWhatIsLeft()
{
    QFETCH(Route, route);
    QFETCH(bool, replacing);

    if (geteuid() != 0)
        QSKIP("a private tmpfs needs root");
    const Arena arena;
    QVERIFY(arena.isValid());
    static QByteArray s_mounted;
    s_mounted = arena.file("disk");
    QVERIFY(mkdir(s_mounted.constData(), 0755) == 0);
    const QByteArray name = s_mounted + "/log.txt";
    const ChildReport report = inChild([&] {
        ChildReport seen;
        const QString problem = privateTmpfs(s_mounted, "size=1m,mode=0755");
        if (!problem.isEmpty()) {
            seen.skip = problem.mid(6);
            return seen;
        }
        if (replacing && !writeFile(QFile::decodeName(name), EarlierLog)) {
            seen.message = QStringLiteral("cannot write the old log");
            return seen;
        }
        // The file system turns read-only (as one does on an error) between the hidden name
        // and the rename.
        g_pauseAt = Step::Rename;
        g_atPause = [] {
            if (mount(nullptr, s_mounted.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) !=
                0)
                qFatal("cannot remount read-only: %s", strerror(errno));
        };
        putPausesAndRoute(route);
        seen.before = snapshot(QFile::decodeName(s_mounted));
        seen.message = replaceFailure(QFile::decodeName(name));
        seen.after = snapshot(QFile::decodeName(s_mounted));
        return seen;
    });
    if (!report.skip.isEmpty())
        QSKIP(qPrintable(report.skip));

    QCOMPARE(report.message, QStringLiteral("CannotCreateLeftHidden"));
    QMap<QString, QByteArray> after = report.after;
    const QStringList hidden =
        after.keys().filter(QRegularExpression(QStringLiteral("^\\.tolvanic-")));
    QCOMPARE(hidden.size(), 1);
    // The hidden file the message speaks of, with the new log; the rest as it was.
    QVERIFY(after.take(hidden.first()).endsWith(QByteArray('\n' + NewLog)));
    QCOMPARE(after, report.before);
}

void TestFileReplace::folderIsSyncedEvenWhereUnreadable_data()
{
    QTest::addColumn<mode_t>("folderMode");
    QTest::addColumn<bool>("rootsFolder");
    QTest::addColumn<bool>("syncFails");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("synced"); // what a sync reached: the folder or its file system

    QTest::newRow("a folder the saver may read")
        << mode_t(0755) << false << false << QString() << QByteArray("folder");
    QTest::newRow("a drop box of the saver's, 333")
        << mode_t(0333) << false << false << QString() << QByteArray("file system");
    QTest::newRow("a sticky drop box of root's, 1733")
        << mode_t(01733) << true << false << QString() << QByteArray("file system");
    QTest::newRow("a drop box whose file system cannot be synced")
        << mode_t(0333) << false << true << QStringLiteral("CannotWrite") << QByteArray();
}

void TestFileReplace::folderIsSyncedEvenWhereUnreadable()
{
    QFETCH(mode_t, folderMode);
    QFETCH(bool, rootsFolder);
    QFETCH(bool, syncFails);
    QFETCH(QString, expected);
    QFETCH(QByteArray, synced);

    if (geteuid() != 0)
        QSKIP("a folder its user may not read needs a user root is not (root reads every folder)");
    const uid_t user = unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray folder = arena.file("box");
    const uid_t owner = rootsFolder ? 0 : user;
    QVERIFY(mkdir(folder.constData(), 0700) == 0 && chown(folder.constData(), owner, owner) == 0 &&
            chmod(folder.constData(), folderMode) == 0);
    static struct stat s_folder;
    static bool s_syncFails;
    QVERIFY(stat(folder.constData(), &s_folder) == 0);
    s_syncFails = syncFails;
    const ChildReport report = inChild([&] {
        ChildReport seen;
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
            setresuid(user, user, user) != 0) {
            seen.message = QStringLiteral("cannot become the user");
            return seen;
        }
        static QByteArray s_synced;
        FileReplaceCalls &calls = fileReplaceCalls();
        calls.fsync = [](int fd) {
            struct stat info;
            if (fstat(fd, &info) == 0 && info.st_dev == s_folder.st_dev &&
                info.st_ino == s_folder.st_ino)
                s_synced = "folder";
            return systemFileReplaceCalls().fsync(fd);
        };
        calls.syncfs = [](int fd) {
            if (s_syncFails) {
                errno = EIO;
                return -1;
            }
            struct stat info;
            if (fstat(fd, &info) == 0 && info.st_dev == s_folder.st_dev)
                s_synced = "file system";
            return systemFileReplaceCalls().syncfs(fd);
        };
        seen.message = replaceFailure(QFile::decodeName(folder + "/log.txt"));
        seen.read = s_synced;
        return seen;
    });

    QCOMPARE(report.message, expected);
    QCOMPARE(report.read, synced);
    // The new log under its name either way, nothing beside it.
    QCOMPARE(readAll(QFile::decodeName(folder + "/log.txt")), NewLog);
    QCOMPARE(hiddenFiles(QFile::decodeName(folder)), QStringList());
}

void TestFileReplace::savesWithoutProc_data()
{
    QTest::addColumn<bool>("byRoot");
    QTest::addColumn<bool>("replacing");

    QTest::newRow("root over a log with an attribute") << true << true;
    QTest::newRow("a user over a log with an attribute") << false << true;
    QTest::newRow("a user's new log") << false << false;
}

void TestFileReplace::savesWithoutProc()
{
    QFETCH(bool, byRoot);
    QFETCH(bool, replacing);

    if (geteuid() != 0)
        QSKIP("hiding /proc needs root");
    const uid_t user = byRoot ? 0 : unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray folder = arena.file("logs");
    const QByteArray name = folder + "/log.txt";
    QVERIFY(mkdir(folder.constData(), 0755) == 0 && chown(folder.constData(), user, user) == 0);
    if (replacing) {
        QVERIFY(writeFile(QFile::decodeName(name), EarlierLog));
        QVERIFY(chown(name.constData(), user, user) == 0 && chmod(name.constData(), 0640) == 0);
        if (setxattr(name.constData(), "user.tolvanic", "kept", 4, 0) != 0)
            QSKIP("the test folder's file system has no attributes");
    }
    const QMap<QString, QByteArray> before = snapshot(arena.path());
    const ChildReport report = inChild([&] {
        ChildReport seen;
        const QString problem = privateTmpfs("/proc", "size=4k");
        if (!problem.isEmpty()) {
            seen.skip = problem.mid(6);
            return seen;
        }
        if (access("/proc/self/fd", F_OK) == 0) {
            seen.message = QStringLiteral("/proc is still there");
            return seen;
        }
        if (!byRoot && (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0 ||
                        setresuid(user, user, user) != 0)) {
            seen.message = QStringLiteral("cannot become the user");
            return seen;
        }
        umask(022);
        seen.message = replaceFailure(QFile::decodeName(name));
        return seen;
    });
    if (!report.skip.isEmpty())
        QSKIP(qPrintable(report.skip));

    QCOMPARE(report.message, QString());
    QMap<QString, QByteArray> expected = before;
    const QString entry = QStringLiteral("logs/log.txt");
    if (replacing) {
        QByteArray &kept = expected[entry];
        kept = kept.left(kept.indexOf('\n') + 1) + NewLog;
    } else {
        expected[entry] =
            "file 644 " + QByteArray::number(user) + ':' + QByteArray::number(user) + '\n' + NewLog;
    }
    QCOMPARE(snapshot(arena.path()), expected);
}

void TestFileReplace::rootNeverReplacesAFileThatComesAndGoes()
{
    if (geteuid() != 0)
        QSKIP("acting as another user needs root");
    // Root saves 200 times into a sticky folder where another user, free-running, makes the
    // name theirs (O_EXCL), waits 200 us, deletes it, waits 200 us. Any save that replaced
    // their file shows to them: their delete then finds root's file (EPERM) or nothing.
    const uid_t other = unusedId(61000);
    const Arena arena;
    QVERIFY(arena.isValid());
    const QByteArray shared = arena.file("shared");
    QVERIFY(mkdir(shared.constData(), 0700) == 0 && chmod(shared.constData(), 01777) == 0);
    const QByteArray name = shared + "/log.txt";
    int channel[2];
    QVERIFY(pipe(channel) == 0);
    const pid_t racer = fork();
    if (racer == 0) {
        close(channel[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(other, other, other) != 0 ||
            setresuid(other, other, other) != 0)
            _exit(255);
        fcntl(channel[0], F_SETFL, O_NONBLOCK);
        int replaced = 0;
        char byte;
        // Until root closes the channel.
        while (read(channel[0], &byte, 1) != 0) {
            const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                close(fd);
                usleep(200);
                if (unlink(name.constData()) != 0)
                    ++replaced;
            }
            usleep(200);
        }
        _exit(replaced > 100 ? 100 : replaced);
    }
    close(channel[0]);
    QVERIFY(racer > 0);
    int stored = 0;
    int refused = 0;
    QString unexpected;
    for (int save = 0; save < 200; ++save) {
        // Spread over the other user's turns, so that saves start both while the name is
        // theirs and while it is free; the outcome never hangs on it.
        usleep(300);
        const QString result = replaceFailure(QFile::decodeName(name));
        if (result.isEmpty()) {
            ++stored;
            // Root's own file, which root takes away again for the next save.
            struct stat info;
            if (lstat(name.constData(), &info) != 0 || info.st_uid != 0 ||
                readAll(QFile::decodeName(name)) != NewLog)
                unexpected = QStringLiteral("a stored save left no file of root's");
            unlink(name.constData());
        } else if (result == QStringLiteral("CannotCreate")) {
            ++refused;
        } else {
            unexpected = result;
        }
    }
    close(channel[1]);
    int status = 0;
    QCOMPARE(waitpid(racer, &status, 0), racer);
    QVERIFY(WIFEXITED(status));
    qInfo("%d saves stored, %d refused", stored, refused);
    QCOMPARE(unexpected, QString());
    QCOMPARE(WEXITSTATUS(status), 0); // files of theirs that a save replaced
    QCOMPARE(hiddenFiles(QFile::decodeName(shared)), QStringList());
}

void TestFileReplace::newLogGetsTheModeOfAnyNewFile_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("defaultAcl");

    QTest::newRow("umask 022") << 022 << false;
    QTest::newRow("umask 077") << 077 << false;
    QTest::newRow("umask 002") << 002 << false;
    QTest::newRow("a folder's default ACL") << 022 << true;
}

void TestFileReplace::newLogGetsTheModeOfAnyNewFile()
{
    QFETCH(int, mask);
    QFETCH(bool, defaultAcl);

    // The new log is made private and its mode set afterwards: it must come out as the file
    // the kernel itself makes with open(2) beside it, ACL entries and all.
    if (defaultAcl) {
        const QString problem = giveAccess({QStringLiteral("-d"), QStringLiteral("-m"),
                                            QStringLiteral("u:nobody:rwx,m::rwx"), m_dir->path()});
        if (problem.startsWith(QStringLiteral("skip: ")))
            QSKIP(qPrintable(problem.mid(6)));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const mode_t before = umask(mode_t(mask));
    const auto restore = qScopeGuard([before] { umask(before); });
    const int made = open("made.log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    QVERIFY(made >= 0 && write(made, NewLog.constData(), size_t(NewLog.size())) == NewLog.size());
    close(made);
    QCOMPARE(replaceFailure(QStringLiteral("saved.log")), QString());
    const QMap<QString, QByteArray> entries = snapshot(m_dir->path());
    QCOMPARE(entries.value(QStringLiteral("saved.log")), entries.value(QStringLiteral("made.log")));
}

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace_linux.moc"
