/*
 * Strips line breaks before the caret in place and rejects no input.
 */
#include "FileNameValidator.h"

#include "LineBreaks.h"

FileNameValidator::FileNameValidator(const QString &chosen, QObject *parent)
    : QValidator(parent), m_chosen(chosen)
{}

QValidator::State FileNameValidator::validate(QString &input, int &pos) const
{
    if (input == m_chosen)
        return Acceptable;
    qsizetype start = pos;
    // Caret at 4 after two letters and two breaks: start stops at 2.
    while (start > 0 && isLineBreak(input.at(start - 1)))
        --start;
    input.remove(start, pos - start);
    pos = int(start);
    return Acceptable;
}
