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

/// The fields of a format in order, and the position of the first non-field character after
/// each; quoted literals are skipped.
class FormatScan
{
public:
    explicit FormatScan(const QString &format) : m_format(format) {}

    std::optional<FormatField> firstField(QStringView letters) const
    {
        bool quoted = false;
        for (int i = 0; i < m_format.size(); ++i) {
            const QChar c = m_format.at(i);
            if (c == QLatin1Char('\'')) {
                quoted = !quoted;
                continue;
            }
            if (quoted || !letters.contains(c))
                continue;
            int end = i;
            while (end < m_format.size() && m_format.at(end) == c)
                ++end;
            return FormatField{i, end - i, c};
        }
        return std::nullopt;
    }

    /// The first character from `from` on that is neither a letter nor inside quotes.
    /// Invisible direction marks (as in Arabic formats) separate nothing.
    std::optional<QChar> firstSeparator(int from = 0) const
    {
        bool quoted = false;
        for (int i = from; i < m_format.size(); ++i) {
            const QChar c = m_format.at(i);
            if (c == QLatin1Char('\'')) {
                quoted = !quoted;
                continue;
            }
            if (!quoted && !c.isLetter() && c.category() != QChar::Other_Format)
                return c;
        }
        return std::nullopt;
    }

private:
    QString m_format;
};

QString replacedOutsideQuotes(QString format, QChar from, QChar to)
{
    bool quoted = false;
    for (QChar &c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == from)
            c = to;
    }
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
        const FormatScan date(shortDate);
        if (const auto separator = date.firstSeparator(); separator && !separator->isSpace()) {
            settings.dateSeparator = *separator;
            settings.shortDatePicture =
                replacedOutsideQuotes(shortDate, *separator, QLatin1Char('/'));
        } else {
            settings.shortDatePicture = shortDate;
        }
    }

    const FormatScan time(timeLocale.timeFormat(QLocale::LongFormat));
    const auto hour = time.firstField(u"hH");
    const auto designator = time.firstField(u"aA");
    if (hour) {
        settings.hourLeadingZero = hour->length >= 2;
        // Qt's "h" is a 12-hour field only when the format shows AM/PM.
        settings.clock24Hour = hour->letter == QLatin1Char('H') || !designator;
        settings.designatorFirst = designator && designator->position < hour->position;
        if (const auto separator = time.firstSeparator(hour->position + hour->length);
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
