/*
 * Accepts every input after turning its line breaks into blanks.
 */
#include "OneLineValidator.h"

#include <QRegularExpression>

QValidator::State OneLineValidator::validate(QString &input, int &pos) const
{
    static const QRegularExpression breaks(
        QStringLiteral("[\\r\\n\\v\\f\\x{85}\\x{2028}\\x{2029}]+"));
    if (input.contains(breaks)) {
        // The cursor moves back by what is lost before it: after "a", CR, LF it goes from 3 to 2.
        const qsizetype before =
            QString(input.left(pos)).replace(breaks, QStringLiteral(" ")).size();
        input.replace(breaks, QStringLiteral(" "));
        pos = int(qMin(before, input.size()));
    }
    return Acceptable;
}
