#pragma once

#include <QString>

/// One finished timing session, ready to be written as a time log.
/// startLine and endLine arrive fully worded ("Started: Date: ... Time: ...").
struct TimeLogRecord
{
    QString fileName;
    QString projectName;
    QString startLine;
    QString endLine;
    QString applicationTitle; // "Elapsed: " and the count when the log was saved
    QString comment;
};
