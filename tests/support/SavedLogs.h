#pragma once

#include "AppError.h"
#include "TimeLogRecord.h"
#include "TimeLogWriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What the tests of saving share: a record, a file put in place beforehand, and the message a
// save ended with. For tests that link the time log's writer.

inline const QByteArray EarlierLog = "an earlier log, which must survive\r\n";

/// The record behind complete_example.log.
inline TimeLogRecord exampleRecord(const QString &fileName)
{
    TimeLogRecord record;
    record.fileName = fileName;
    record.projectName = QStringLiteral("My Contract Project");
    record.startLine = QStringLiteral("Started: Date: 12/21/99 Time: 9:00:00 AM");
    record.endLine = QStringLiteral("Ended: Date: 12/21/99 Time: 10:30:15 AM");
    record.applicationTitle = QStringLiteral("Elapsed: 01:30:15");
    record.comment = QStringLiteral("ei.: working on the weekend ...");
    return record;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// What WriteTimeLog threw, or an empty string when it returned normally.
inline QString failureOf(const TimeLogRecord &record)
{
    try {
        WriteTimeLog(record);
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}
