#include "TextBoundaries.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

/// Where each piece starts, in order, 0 first; the text's length closes the last.
std::vector<int> pieceStarts(const QString &text, QAccessible::TextBoundaryType boundary)
{
    std::vector<int> starts{0};
    const auto add = [&starts, &text](int position) {
        if (position > starts.back() && position < text.size())
            starts.push_back(position);
    };
    switch (boundary) {
    case QAccessible::CharBoundary:
    case QAccessible::SentenceBoundary: {
        QTextBoundaryFinder finder(boundary == QAccessible::CharBoundary
                                       ? QTextBoundaryFinder::Grapheme
                                       : QTextBoundaryFinder::Sentence,
                                   text);
        // The finder answers -1 past the end: a loop that waits for the length never ends.
        for (int at = finder.toNextBoundary(); at > 0 && at < text.size();
             at = finder.toNextBoundary())
            add(at);
        break;
    }
    case QAccessible::WordBoundary: {
        // A word runs from its start to the next one's: the blanks after it go with it.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
        for (int at = finder.toNextBoundary(); at > 0 && at < text.size();
             at = finder.toNextBoundary()) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                add(at);
        }
        break;
    }
    default:
        // Lines and paragraphs: each ends after its line break.
        for (int at = 0; at < text.size(); ++at) {
            if (text.at(at) == u'\n' || text.at(at) == QChar::LineSeparator ||
                text.at(at) == QChar::ParagraphSeparator)
                add(at + 1);
        }
        break;
    }
    return starts;
}

struct Piece
{
    int start = -1;
    int end = -1;
};

QString answer(const QString &text, Piece piece, int *startOffset, int *endOffset)
{
    *startOffset = piece.start;
    *endOffset = piece.end;
    if (piece.start < 0)
        return {};
    return text.mid(piece.start, piece.end - piece.start);
}

/// The index of the piece at offset among starts: -1 for an offset outside the text, and
/// starts.size() for the character at the end, which is nothing.
int pieceIndex(const QString &text, const std::vector<int> &starts, int &offset,
               QAccessible::TextBoundaryType boundary)
{
    if (offset == -1)
        offset = int(text.size());
    if (offset < 0 || offset > text.size())
        return -1;
    if (offset == text.size() && (boundary == QAccessible::CharBoundary || text.isEmpty()))
        return int(starts.size());
    int index = 0;
    while (index + 1 < int(starts.size()) && starts[std::size_t(index) + 1] <= offset)
        ++index;
    return index;
}

Piece pieceAt(const QString &text, const std::vector<int> &starts, int index)
{
    const auto count = int(starts.size());
    if (index < 0)
        return {};
    if (index >= count)
        return {int(text.size()), int(text.size())};
    const int end = index + 1 < count ? starts[std::size_t(index) + 1] : int(text.size());
    return {starts[std::size_t(index)], end};
}

} // namespace

namespace TextBoundaries {

QString textAt(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
               int *startOffset, int *endOffset)
{
    const std::vector<int> starts = pieceStarts(text, boundary);
    const int index = pieceIndex(text, starts, offset, boundary);
    return answer(text, pieceAt(text, starts, index), startOffset, endOffset);
}

QString textBefore(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                   int *startOffset, int *endOffset)
{
    const std::vector<int> starts = pieceStarts(text, boundary);
    const int index = pieceIndex(text, starts, offset, boundary);
    if (index < 0)
        return answer(text, {}, startOffset, endOffset);
    if (index == 0 || text.isEmpty())
        return answer(text, {0, 0}, startOffset, endOffset);
    return answer(text, pieceAt(text, starts, index - 1), startOffset, endOffset);
}

QString textAfter(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  int *startOffset, int *endOffset)
{
    const std::vector<int> starts = pieceStarts(text, boundary);
    const int index = pieceIndex(text, starts, offset, boundary);
    if (index < 0)
        return answer(text, {}, startOffset, endOffset);
    return answer(text, pieceAt(text, starts, index + 1), startOffset, endOffset);
}

} // namespace TextBoundaries
