#include "TimeLogSystem.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <windows.h>

// The log is in the ANSI code page; the rows hold Windows-1252's bytes, the code page of US
// English and of Western Europe. Wine takes it from the locale the process starts in.
void requireLogEncoding()
{
    QVERIFY2(GetACP() == 1252,
             qPrintable(QStringLiteral("the ANSI code page is %1, the rows need 1252 (under Wine, "
                                       "LANG=en_US.UTF-8)")
                            .arg(GetACP())));
}

void addEncodingRows()
{
    QTest::newRow("project name with u-umlaut and euro sign in Windows-1252")
        << QStringLiteral("projectName") << QStringLiteral("M\u00fcller \u20ac") << 5
        << QByteArray("Project Name: M\xfcller \x80");
    QTest::newRow("comment with u-umlaut and euro sign in Windows-1252")
        << QStringLiteral("comment") << QStringLiteral("f\u00fcr 20 \u20ac") << 10
        << QByteArray("Comment: f\xfcr 20 \x80");
}

void addRefusalRows()
{
    // An earlier log's stream would carry the log where nobody reads it.
    QTest::newRow("a stream of an earlier log")
        << QStringLiteral("time.log:notes") << Setup::EarlierLog;
    QTest::newRow("a character Windows keeps out of names")
        << QStringLiteral("time?.log") << Setup::Nothing;
}

// A folder's read-only attribute is no bar to new files on Windows.
bool readOnlyFolderRefuses()
{
    return false;
}
