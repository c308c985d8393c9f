// What is the same on every system: the reading kept for the run, and the parsing of texts.
#include "SystemInfo.h"

#include <QFile>
#include <QRegularExpression>
#include <QVersionNumber>

namespace SystemInfo {

const OsVersionInfo &osVersion()
{
    static const OsVersionInfo version = queryOsVersion();
    return version;
}

OsVersionInfo kernelVersion(const QString &kernelName, const QString &release,
                            const QString &distribution)
{
    // Parsing stops at the first part that is not a number, such as "-18-amd64", or at a number
    // too large for an int.
    const QVersionNumber numbers = QVersionNumber::fromString(release);
    if (kernelName.isEmpty() || numbers.segmentCount() < 2)
        return {};
    OsVersionInfo version;
    version.major = numbers.majorVersion();
    version.minor = numbers.minorVersion();
    version.build = quint32(numbers.microVersion()); // 0 where the release has no third number
    version.servicePack = distribution;
    version.name = kernelName;
    return version;
}

QString distributionName(const QStringList &paths)
{
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            return distributionFromOsRelease(QString::fromUtf8(file.readAll()));
    }
    return {};
}

QString distributionFromOsRelease(const QString &contents)
{
    // Shell-style assignments, one a line; a backslash escapes the character after it.
    static const QRegularExpression assignment(
        QStringLiteral(
            R"re(^[ \t]*([A-Z_][A-Z0-9_]*)=(?:"((?:[^"\\\n]|\\.)*)"|'([^'\n]*)'|([^ \t\n]*))[ \t]*$)re"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression escape(QStringLiteral(R"(\\(.))"));
    // The format's own default, for a file that leaves NAME out.
    QString name = QStringLiteral("Linux");
    QString version;
    for (auto it = assignment.globalMatch(contents); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString value = match.captured(2) + match.captured(3) + match.captured(4);
        if (match.capturedLength(2) > 0 || match.capturedLength(4) > 0)
            value.replace(escape, QStringLiteral("\\1"));
        if (match.captured(1) == QLatin1String("NAME") && !value.isEmpty())
            name = value;
        else if (match.captured(1) == QLatin1String("VERSION_ID"))
            version = value;
    }
    return version.isEmpty() ? name : name % QLatin1Char(' ') % version;
}

} // namespace SystemInfo
