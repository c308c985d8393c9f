#include "TimeLogWriter.h"

#include "AppError.h"
#include "FileReplace.h"
#include "ProductInfo.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPromise>
#include <QStringList>
#include <QThread>

#include <exception>
#include <memory>

QByteArray timeLogText(const TimeLogRecord &record)
{
    const QString rule = QStringLiteral("-========================================-");
    // applicationTitle brings its own label, so the total reads "Total Time (hh:mm:ss) Elapsed:
    // 01:02:03". An empty comment still gets its line.
    const QStringList lines = {
        rule,
        QStringLiteral("-====== Tolvanic Stopwatch TimeLog ======-"),
        QStringLiteral("-====== ") + ProductWebAddress() + QStringLiteral(" ======-"),
        rule,
        QStringLiteral("Project Name: ") + record.projectName,
        record.startLine,
        record.endLine,
        rule,
        QStringLiteral("Total Time (hh:mm:ss) ") + record.applicationTitle,
        QStringLiteral("Comment: ") + record.comment,
        QStringLiteral("-============== End of Log ==============-"),
    };
    // Every line ends in CR LF, the last one too.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    // The bytes depend on the system's locale; characters its encoding lacks do not survive.
    return text.toLocal8Bit();
}

namespace {

/// replaceFileContents on a thread of its own, while this one does what `wait` says.
ReplaceResult replaceWhileWaiting(const QString &fileName, const QByteArray &bytes,
                                  const SaveWait &wait)
{
    ReplaceResult result = ReplaceResult::CannotWrite;
    std::exception_ptr failure;
    QPromise<void> ended;
    ended.start();
    const std::unique_ptr<QThread> saving(QThread::create([&] {
        try {
            result = replaceFileContents(fileName, bytes);
        } catch (...) {
            failure = std::current_exception();
        }
        ended.finish();
    }));
    saving->start();
    if (wait)
        wait(ended.future());
    // The wait may end early, as the event loop does with the application's exit: the save still
    // runs, and ends by itself (a reader that takes nothing ends it within seconds).
    saving->wait();
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace

void runEventsWhileSaving(const QFuture<void> &saved)
{
    QEventLoop waiting;
    QFutureWatcher<void> watcher;
    // Connected first: a save that has ended already is reported when the loop runs.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(saved);
    waiting.exec();
}

// Only builds the error; callers throw it.
AppError cannotCreateFile(const QString &fileName)
{
    return AppError(QStringLiteral("Cannot create file ") + fileName);
}

void WriteTimeLog(const TimeLogRecord &record, const SaveWait &wait)
{
    // No system takes a NUL in a path: its calls would end the name there and write elsewhere.
    if (record.fileName.contains(QChar(u'\0')))
        throw cannotCreateFile(record.fileName);
    // A hidden file that a failed save could not take away is the user's to remove.
    const QString leftHidden =
        QStringLiteral("; a hidden file .tolvanic-\u2026 with the new log could not be removed");
    switch (replaceWhileWaiting(record.fileName, timeLogText(record), wait)) {
    case ReplaceResult::Stored:
        return;
    case ReplaceResult::CannotCreate:
        throw cannotCreateFile(record.fileName);
    case ReplaceResult::CannotCreateLeftHidden:
        throw AppError(cannotCreateFile(record.fileName).message() + leftHidden);
    case ReplaceResult::CannotWrite:
        break;
    case ReplaceResult::CannotWriteLeftHidden:
        throw AppError(QStringLiteral("Stream write error") + leftHidden);
    }
    throw AppError(QStringLiteral("Stream write error"));
}
