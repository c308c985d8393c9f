/*
 * Builds date and time texts from a clock reading and a cached copy of the regional settings. The
 * stamp and caption methods each read the clock once and pass the parts to dateText and timeText.
 * These format by the cached copy, so a changed setting shows only after reloadSettings.
 */
#include "ClockTexts.h"

#include <QStringList>

#include <array>

// m_settings is filled by calling m_source, so m_source must stay declared before it in the class.
ClockTexts::ClockTexts(const Clock &clock, SettingsSource source)
    : m_clock(&clock), m_source(std::move(source)), m_settings(m_source())
{}

void ClockTexts::reloadSettings()
{
    m_settings = m_source();
}

QString ClockTexts::MakeStamp() const
{
    const ClockReading now = m_clock->now();
    return stamp(now.date, now.time);
}

QString ClockTexts::stamp(const QDate &date, const QTime &time) const
{
    return QStringLiteral("Date: ") + dateText(date) + QStringLiteral(" Time: ") + timeText(time);
}

QString ClockTexts::weekdayNameOfToday() const
{
    // Qt numbers Monday as 1 and Sunday as 7; the table starts on Sunday.
    return weekdayName(m_clock->now().date.dayOfWeek() % 7 + 1);
}

QString ClockTexts::ClockCaption(const QString &dayName) const
{
    const ClockReading now = m_clock->now();
    return dayName + QStringLiteral(": ") + dateText(now.date) + QLatin1Char(' ') +
           timeText(now.time);
}

QString ClockTexts::dateText(const QDate &date) const
{
    // The separator goes in after QDate has formatted each piece, so it is never read as part of
    // the format: M/d/yy with "-" gives 3, 7 and 24, joined as 3-7-24.
    const QStringList pieces = m_settings.shortDatePicture.split(QLatin1Char('/'));
    QStringList filled;
    filled.reserve(pieces.size());
    for (const QString &piece : pieces)
        filled.append(piece.isEmpty() ? QString() : date.toString(piece));
    return filled.join(m_settings.dateSeparator);
}

QString ClockTexts::timeText(const QTime &time) const
{
    int hour = time.hour();
    // On the 12-hour clock, 0 and 12 both show as 12, and 13 shows as 1.
    if (!m_settings.clock24Hour) {
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    const QChar separator = m_settings.timeSeparator;
    const QString clock =
        QString::number(hour).rightJustified(m_settings.hourLeadingZero ? 2 : 1, QLatin1Char('0')) +
        separator + QString::number(time.minute()).rightJustified(2, u'0') + separator +
        QString::number(time.second()).rightJustified(2, u'0');
    if (m_settings.clock24Hour)
        return clock;
    // Chosen by time.hour(), as hour is already reduced: 15 became 3 but still gets pmText.
    const QString &designator = time.hour() < 12 ? m_settings.amText : m_settings.pmText;
    return m_settings.designatorFirst ? designator + QLatin1Char(' ') + clock
                                      : clock + QLatin1Char(' ') + designator;
}

QString ClockTexts::weekdayName(int number)
{
    static const std::array<const char16_t *, 7> names = {
        u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    if (number < 1 || number > 7)
        return {};
    return QString::fromUtf16(names[static_cast<std::size_t>(number - 1)]);
}
