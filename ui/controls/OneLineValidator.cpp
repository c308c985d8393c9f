/*
 * Repairs the input in place instead of rejecting it, so the result is Acceptable whatever was
 * typed or pasted.
 */
#include "OneLineValidator.h"

#include <QRegularExpression>

QValidator::State OneLineValidator::validate(QString &input, int &pos) const
{
    // C0 but the tab, DEL, C1, and the two Unicode separators.
    static const QRegularExpression controls(
        QStringLiteral("[\\x{0}-\\x{8}\\x{a}-\\x{1f}\\x{7f}-\\x{9f}\\x{2028}\\x{2029}]+"));
    if (input.contains(controls)) {
        // The cursor shifts by what the runs before it lose: after CR LF in "a\r\nb", position 3
        // becomes 2.
        const qsizetype before =
            QString(input.left(pos)).replace(controls, QStringLiteral(" ")).size();
        input.replace(controls, QStringLiteral(" "));
        pos = int(qMin(before, input.size()));
    }
    return Acceptable;
}
