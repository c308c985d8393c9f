/*
 * Supplies the POSIX side of the time log's cases: rows appended to tables whose columns the
 * caller has already added, and a check of the process's user.
 */
#include "TimeLogSystem.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <unistd.h>

// Qt encodes local 8-bit text in UTF-8 on every POSIX system, whatever the locale.
void requireLogEncoding() {}

void addEncodingRows()
{
    QTest::newRow("non-ASCII project name as UTF-8")
        << QStringLiteral("projectName") << QStringLiteral("Caf\u00e9 \u00dc") << 5
        << QByteArray("Project Name: Caf\xc3\xa9 \xc3\x9c");
    QTest::newRow("comment with u-umlaut and euro sign as UTF-8")
        << QStringLiteral("comment") << QStringLiteral("f\u00fcr 20 \u20ac") << 10
        << QByteArray("Comment: f\xc3\xbcr 20 \xe2\x82\xac");
}

void addRefusalRows()
{
    QTest::newRow("read-only folder") << QStringLiteral("locked/time.log") << Setup::ReadOnlyFolder;
    QTest::newRow("folder where nothing may be created")
        << QStringLiteral("/proc/tolvanic-time.log") << Setup::Nothing;
}

bool readOnlyFolderRefuses()
{
    // The effective user is what the system checks on file access; root, user 0, passes over a
    // folder's missing write permission.
    return geteuid() != 0;
}
