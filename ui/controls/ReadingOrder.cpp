/*
 * Swaps marks one for one in its own copy, so the length and the caller's string stay unchanged.
 */
#include "ReadingOrder.h"

QString shownLeftToRight(QString text)
{
    constexpr char16_t RightToLeftMark = 0x200F;
    constexpr char16_t ArabicLetterMark = 0x061C;
    constexpr char16_t LeftToRightMark = 0x200E;
    for (QChar &c : text) {
        if (c == RightToLeftMark || c == ArabicLetterMark)
            c = LeftToRightMark;
    }
    return text;
}
