#pragma once

#include "ProductInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

/// What a saved log holds, its eleven lines spelled out here rather than taken from the writer,
/// so that a change to the format shows in every test of a save: in the locale's encoding, each
/// line ending in CR LF.
inline QByteArray expectedLog(const QString &project, const QString &startLine,
                              const QString &endLine, const QString &title, const QString &comment)
{
    const QString rule = QStringLiteral("-========================================-");
    const QStringList lines = {
        rule,
        QStringLiteral("-====== Tolvanic Stopwatch TimeLog ======-"),
        QStringLiteral("-====== ") + ProductWebAddress() + QStringLiteral(" ======-"),
        rule,
        QStringLiteral("Project Name: ") + project,
        startLine,
        endLine,
        rule,
        QStringLiteral("Total Time (hh:mm:ss) ") + title,
        QStringLiteral("Comment: ") + comment,
        QStringLiteral("-============== End of Log ==============-"),
    };
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit();
}
