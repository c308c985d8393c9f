#include "RegionalSettings.h"

#include <optional>

namespace {

/// One field of a Qt date/time format: a run of one repeated letter, outside quotes.
struct FormatField
{
    int position = -1;
    int length = 0;
    QChar letter;
};

/// Calls `visit(position, character)` for each character of `format` from `from` on that stands
/// outside quoted literals, the quotes themselves left out, until `visit` returns true.
template <typename Visit> void scanUnquoted(const QString &format, int from, Visit visit)
{
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        if (format.at(i) == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && i >= from && visit(i, format.at(i)))
            return;
    }
}

std::optional<FormatField> firstField(const QString &format, QStringView letters)
{
    std::optional<FormatField> field;
    scanUnquoted(format, 0, [&](int i, QChar c) {
        if (!letters.contains(c))
            return false;
        int end = i;
        while (end < format.size() && format.at(end) == c)
            ++end;
        field = FormatField{i, end - i, c};
        return true;
    });
    return field;
}

/// The first character from `from` on that is neither a letter nor inside quotes. Invisible
/// direction marks (as in Arabic formats) separate nothing.
std::optional<QChar> firstSeparator(const QString &format, int from = 0)
{
    std::optional<QChar> separator;
    scanUnquoted(format, from, [&](int, QChar c) {
        if (c.isLetter() || c.category() == QChar::Other_Format)
            return false;
        separator = c;
        return true;
    });
    return separator;
}

QString replacedOutsideQuotes(QString format, QChar from, QChar to)
{
    scanUnquoted(format, 0, [&](int i, QChar c) {
        if (c == from)
            format[i] = to;
        return false;
    });
    return format;
}

std::optional<QChar> singleChar(const QString &text)
{
    if (text.size() == 1)
        return text.at(0);
    return std::nullopt;
}

} // namespace

RegionalSettings RegionalSettings::fromLocales(const QLocale &timeLocale,
                                               const QLocale &numericLocale)
{
    RegionalSettings settings;
    if (numericLocale.language() != QLocale::C) {
        if (const auto group = singleChar(numericLocale.groupSeparator()))
            settings.thousandsSeparator = *group;
    }
    if (timeLocale.language() == QLocale::C)
        return settings;

    const QString shortDate = timeLocale.dateFormat(QLocale::ShortFormat);
    if (!shortDate.isEmpty()) {
        if (const auto separator = firstSeparator(shortDate); separator && !separator->isSpace()) {
            settings.dateSeparator = *separator;
            settings.shortDatePicture =
                replacedOutsideQuotes(shortDate, *separator, QLatin1Char('/'));
        } else {
            settings.shortDatePicture = shortDate;
        }
    }

    const QString time = timeLocale.timeFormat(QLocale::LongFormat);
    const auto hour = firstField(time, u"hH");
    const auto designator = firstField(time, u"aA");
    if (hour) {
        settings.hourLeadingZero = hour->length >= 2;
        // Qt's "h" is a 12-hour field only when the format shows AM/PM.
        settings.clock24Hour = hour->letter == QLatin1Char('H') || !designator;
        settings.designatorFirst = designator && designator->position < hour->position;
        if (const auto separator = firstSeparator(time, hour->position + hour->length);
            separator && !separator->isSpace())
            settings.timeSeparator = *separator;
    }

    if (!timeLocale.amText().isEmpty())
        settings.amText = timeLocale.amText();
    if (!timeLocale.pmText().isEmpty())
        settings.pmText = timeLocale.pmText();
    return settings;
}

bool RegionalSettings::operator==(const RegionalSettings &other) const
{
    return shortDatePicture == other.shortDatePicture && dateSeparator == other.dateSeparator &&
           timeSeparator == other.timeSeparator && hourLeadingZero == other.hourLeadingZero &&
           clock24Hour == other.clock24Hour && designatorFirst == other.designatorFirst &&
           amText == other.amText && pmText == other.pmText &&
           thousandsSeparator == other.thousandsSeparator;
}
