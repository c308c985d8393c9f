// The regional settings on Windows: the user's own, as Control Panel keeps them.
#include "LocaleSettings.h"

#include <windows.h>

namespace {

/// One setting of the user's locale; empty when it cannot be read.
QString userSetting(LCTYPE type)
{
    wchar_t value[128]; // each of these settings is 80 characters at most
    const int length =
        ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, int(std::size(value)));
    return length > 1 ? QString::fromWCharArray(value, length - 1) : QString();
}

/// A Windows date or time picture in QDate/QTime notation. The two agree on d, M, h, H, m and s
/// and on quoting; Windows' "t" is the designator (Qt's "AP", where Qt's "t" is the time zone),
/// its "y" and "yyy" are the two- and four-digit years Qt writes "yy" and "yyyy", and the era
/// ("g") has no Qt field and goes.
QString toQtPicture(const QString &picture)
{
    QString qt;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype close = picture.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype end = close < 0 ? picture.size() : close + 1;
            qt += picture.mid(i, end - i);
            i = end;
            continue;
        }
        qsizetype run = i;
        while (run < picture.size() && picture.at(run) == c)
            ++run;
        const qsizetype length = run - i;
        if (c == QLatin1Char('t'))
            qt += QStringLiteral("AP");
        else if (c == QLatin1Char('y'))
            qt += length <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c != QLatin1Char('g'))
            qt += picture.mid(i, length);
        i = run;
    }
    return qt.trimmed();
}

} // namespace

namespace LocaleSettings {

RegionalSettings read()
{
    return RegionalSettings::fromFormats(
        toQtPicture(userSetting(LOCALE_SSHORTDATE)), toQtPicture(userSetting(LOCALE_STIMEFORMAT)),
        userSetting(LOCALE_S1159), userSetting(LOCALE_S2359), userSetting(LOCALE_STHOUSAND));
}

} // namespace LocaleSettings
