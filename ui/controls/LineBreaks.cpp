/*
 * Looks the character up in one string built on first use.
 */
#include "LineBreaks.h"

#include <QString>

bool isLineBreak(QChar c)
{
    static const QString breaks = QStringLiteral("\r\n\v\f\u0085\u2028\u2029");
    return breaks.contains(c);
}
