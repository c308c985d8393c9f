#pragma once

#include "TextBoundaries.h"

#include <QAccessible>
#include <QString>

/// The text answers of every text object of ours: a piece at, before or after an offset, and the
/// whole text as one run of attributes, so that a reader that goes by runs reads it whole.
template <typename Base> class TextAnswers : public Base, public QAccessibleTextInterface
{
public:
    using Base::Base;

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return TextBoundaries::textBefore(shownText(), caretFor(offset), boundary, startOffset,
                                          endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return TextBoundaries::textAfter(shownText(), caretFor(offset), boundary, startOffset,
                                         endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return TextBoundaries::textAt(shownText(), caretFor(offset), boundary, startOffset,
                                      endOffset);
    }
    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return shownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const auto length = int(shownText().size());
        if (offset == -1)
            offset = length;
        const bool inside = offset >= 0 && offset <= length;
        *startOffset = inside ? 0 : -1;
        *endOffset = inside ? length : -1;
        return {};
    }

    using Base::text;

protected:
    /// The text as a screen reader may read it: a hidden text reads as nothing.
    virtual QString shownText() const = 0;
    /// -2 stands for the caret, as Qt has it.
    int caretFor(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

/// The same for a text that is read only: no caret, no selection.
template <typename Base> class ReadOnlyTextAnswers : public TextAnswers<Base>
{
public:
    using TextAnswers<Base>::TextAnswers;

    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
};
