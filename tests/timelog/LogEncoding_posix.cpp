#include "LogEncoding.h"

#include <QByteArray>
#include <QString>
#include <QTest>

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
