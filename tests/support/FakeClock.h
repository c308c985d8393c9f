#pragma once

#include "Clock.h"

#include <QStringList>

/// A clock that reads what the test set, and records the order of the reads.
class FakeClock final : public Clock
{
public:
    QDate date{1999, 12, 21};
    QTime time{15, 7, 45};
    mutable QStringList reads;

    QDate currentDate() const override
    {
        reads.append(QStringLiteral("date"));
        return date;
    }
    QTime currentTime() const override
    {
        reads.append(QStringLiteral("time"));
        return time;
    }
};
