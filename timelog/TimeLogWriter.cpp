#include "TimeLogWriter.h"

#include "AppError.h"
#include "ProductInfo.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

bool IsReadOnlyFile(const QFileInfo &info)
{
    // The mode bits decide, not isWritable(): root may write anything, and QSaveFile would
    // quietly replace a file the user has marked read-only. WriteUser is left out because it
    // reports access() for the running user, which is always true for root.
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && !info.isDir() && !(info.permissions() & writeBits);
}

} // namespace

QByteArray TimeLogText(const TimeLogRecord &record)
{
    const QString rule = QStringLiteral("-========================================-");
    const QStringList lines = {
        rule,
        QStringLiteral("-====== Tolvanic Stopwatch TimeLog ======-"),
        QStringLiteral("-====== ") + ProductWebAddress() + QStringLiteral(" ======-"),
        rule,
        QStringLiteral("Project Name: ") + record.projectName,
        record.startLine,
        record.endLine,
        rule,
        QStringLiteral("Total Time (hh:mm:ss) ") + record.title,
        QStringLiteral("Comment: ") + record.comment,
        QStringLiteral("-============== End of Log ==============-"),
    };
    // Every line ends in CR LF, the last one too.
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text.toLocal8Bit();
}

void WriteTimeLog(const TimeLogRecord &record)
{
    const QByteArray bytes = TimeLogText(record);
    const QString cannotCreate = QStringLiteral("Cannot create file ") + record.fileName;

    if (IsReadOnlyFile(QFileInfo(record.fileName)))
        throw AppError(cannotCreate);

    QSaveFile file(record.fileName);
    // Writing in place would destroy the old log if the write then failed.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(cannotCreate);

    // Under a file size limit the data can fall short with no error raised, and commit() would
    // still install the truncated file: write() may report fewer bytes, or it buffers them all and
    // only flush() fails. Check both and drop the temporary instead.
    const bool stored = file.write(bytes) == bytes.size() && file.flush();
    if (!stored)
        file.cancelWriting();
    if (!file.commit() || !stored)
        throw AppError(QStringLiteral("Stream write error"));
}
