#include "FileNameValidator.h"

bool isLineBreak(QChar c)
{
    static const QString breaks = QStringLiteral("\r\n\v\f\u0085\u2028\u2029");
    return breaks.contains(c);
}

FileNameValidator::FileNameValidator(const QString &chosen, QObject *parent)
    : QValidator(parent), m_chosen(chosen)
{}

QValidator::State FileNameValidator::validate(QString &input, int &pos) const
{
    if (input == m_chosen)
        return Acceptable;
    qsizetype start = pos;
    while (start > 0 && isLineBreak(input.at(start - 1)))
        --start;
    input.remove(start, pos - start);
    pos = int(start);
    return Acceptable;
}
