#pragma once

#include "AppError.h"
#include "TestFiles.h"
#include "TimeLogRecord.h"
#include "TimeLogWriter.h"

#include <QString>

// What the tests of the time log's writer share: a record, and the message a save ended with.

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

/// What WriteTimeLog threw, or an empty string when it returned normally.
inline QString failureOf(const TimeLogRecord &record)
{
    try {
        WriteTimeLog(record, runEventsWhileSaving);
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}
