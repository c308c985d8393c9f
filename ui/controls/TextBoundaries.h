#pragma once

#include <QAccessible>
#include <QString>

/// The pieces of a text that a screen reader asks for around an offset: characters (as the
/// user sees them), words with the blanks after them, sentences, and lines or paragraphs, each
/// with its line break. They tile the text, so every offset lies in exactly one piece, and each
/// answer takes one pass over the text: no question can keep the program busy.
///
/// Offsets run from 0 to the text's length; -1 stands for the length, as Qt has it. An offset
/// past either end answers nothing, at -1. At the end, a character is nothing (at the end),
/// and every other kind is the last piece: the caret after a word is still on its line.
namespace TextBoundaries {

QString textAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
               int *startOffset, int *endOffset);
/// The piece before the one at offset; nothing, at the start, before the first.
QString textBefore(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                   int *startOffset, int *endOffset);
/// The piece after the one at offset; nothing, at the end, after the last.
QString textAfter(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  int *startOffset, int *endOffset);

} // namespace TextBoundaries
