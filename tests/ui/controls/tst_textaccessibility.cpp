/*
 * Checks the text that QLineEdit and QLabel report through Qt's accessibility interfaces once
 * installTextAccessibility() has run. The data rows give a text, a boundary type and the pieces
 * the text should fall into; expected() turns the pieces into the answers due at, before and after
 * an offset, and ask() gets the real ones from the widget's interface. Both come as an Answer, so
 * a piece and its range are compared together. The remaining cases cover offsets outside the text,
 * the special negative offsets, the range of the attributes, and edits made through the interface
 * of a line edit with a validator.
 */
#include "TextAccessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QValidator>

#include <memory>

// Lets the enum travel through a QVariant, which the "boundary" column and its QFETCH need.
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

namespace {

// One reply of the interface: the piece and its range, where end is the offset just past the last
// character, so "My " at the start of a text is 0..3.
struct Answer
{
    QString text;
    int start;
    int end;

    bool operator==(const Answer &other) const
    {
        return text == other.text && start == other.start && end == other.end;
    }
};

QByteArray described(const Answer &answer)
{
    return QStringLiteral("\"%1\" at %2..%3")
        .arg(answer.text)
        .arg(answer.start)
        .arg(answer.end)
        .toUtf8();
}

// QCOMPARE finds this overload through the argument's namespace and prints both answers when they
// differ. Qt Test releases the string with delete[], hence qstrdup, which allocates with new[].
char *toString(const Answer &answer)
{
    return qstrdup(described(answer).constData());
}

using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *,
                                                  int *) const;

// Calls whichever of the three text queries is passed in, so that one helper serves at, before and
// after.
Answer ask(QAccessibleTextInterface *text, Ask question, int offset,
           QAccessible::TextBoundaryType boundary)
{
    // No expected answer holds -3, so a query that leaves start or end unwritten fails the
    // comparison instead of passing by chance.
    Answer answer{{}, -3, -3};
    answer.text = (text->*question)(offset, boundary, &answer.start, &answer.end);
    return answer;
}

/// What the pieces say is at, before and after offset: pieces tile the text; the character at
/// the end is nothing there, any other piece at the end is the last.
struct Expected
{
    Answer at, before, after;
};

Expected expected(const QStringList &pieces, int offset, QAccessible::TextBoundaryType boundary)
{
    std::vector<Answer> tiles;
    int start = 0;
    for (const QString &piece : pieces) {
        tiles.push_back({piece, start, start + int(piece.size())});
        start += int(piece.size());
    }
    // From here start is the length of the text: a missing piece after the offset is an empty
    // range at the end, a missing one before it an empty range at 0.
    const Answer none{{}, start, start};
    const Answer first{{}, 0, 0};
    if (tiles.empty())
        return {none, first, none};
    std::size_t index = 0;
    // Stops at the last piece that starts at or before offset. With "My " at 0..3 and "Project  "
    // at 3..12, offset 2 gives the first, while 3 and also 12, the end, give the second.
    while (index + 1 < tiles.size() && tiles[index + 1].start <= offset)
        ++index;
    // By characters, the end of "Project" (offset 7) has nothing at it and "t" (6..7) before it;
    // by words the same offset still belongs to the whole word.
    if (offset == start && boundary == QAccessible::CharBoundary)
        return {none, tiles.back(), none};
    return {tiles[index], index == 0 ? first : tiles[index - 1],
            index + 1 < tiles.size() ? tiles[index + 1] : none};
}

} // namespace

class TextAccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the first case, so the installation comes ahead of each interface
    // queried here.
    void initTestCase() { installTextAccessibility(); }

    void piecesAtEveryOffset_data();
    void piecesAtEveryOffset();
    void outsideTheTextIsNothing();
    void attributesRunOverTheWholeText();
    void lineEditEditsThroughItsValidator();
};

void TextAccessibilityTest::piecesAtEveryOffset_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
    QTest::addColumn<QStringList>("pieces");

    // The values must be streamed in the order the columns were added: text, boundary, pieces.
    const auto row = [](const char *name, const QString &text,
                        QAccessible::TextBoundaryType boundary, const QStringList &pieces) {
        QTest::newRow(name) << text << boundary << pieces;
    };
    const QString empty;
    const QString word = QStringLiteral("Project");
    const QString sentences = QStringLiteral("Saved. Not yet? Go on!");
    const QString trailing = QStringLiteral("My Project  ");
    const QString letters = QStringLiteral("Grüße, Zoë");
    // A letter with a combining accent, and a face outside the 16-bit range: one character each.
    const QString combined = QStringLiteral("e\u0301\U0001F600x");
    for (const auto boundary :
         {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
          QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
        const QByteArray kind = QByteArray::number(int(boundary));
        QTest::newRow(QByteArray("an empty text has no piece, by kind " + kind).constData())
            << empty << boundary << QStringList();
    }
    row("one word: its letters", word, QAccessible::CharBoundary,
        {u"P"_qs, u"r"_qs, u"o"_qs, u"j"_qs, u"e"_qs, u"c"_qs, u"t"_qs});
    row("one word: itself", word, QAccessible::WordBoundary, {word});
    row("one word: one sentence", word, QAccessible::SentenceBoundary, {word});
    row("one word: one line", word, QAccessible::LineBoundary, {word});
    row("one word: one paragraph", word, QAccessible::ParagraphBoundary, {word});
    row("words keep their punctuation and the blank after them", sentences,
        QAccessible::WordBoundary, {u"Saved. "_qs, u"Not "_qs, u"yet? "_qs, u"Go "_qs, u"on!"_qs});
    row("sentences keep the blank after them", sentences, QAccessible::SentenceBoundary,
        {u"Saved. "_qs, u"Not yet? "_qs, u"Go on!"_qs});
    row("several sentences: one line", sentences, QAccessible::LineBoundary, {sentences});
    row("trailing blanks go with the last word", trailing, QAccessible::WordBoundary,
        {u"My "_qs, u"Project  "_qs});
    row("trailing blanks: one line", trailing, QAccessible::LineBoundary, {trailing});
    row("letters beyond ASCII are letters of a word", letters, QAccessible::WordBoundary,
        {u"Grüße, "_qs, u"Zoë"_qs});
    // Offsets count UTF-16 units, so the pieces lie at 0..2, 2..4 and 4..5, and offsets 1 and 3,
    // inside a character, must still give the whole of it.
    row("a combining accent and a surrogate pair are one character each", combined,
        QAccessible::CharBoundary, {u"e\u0301"_qs, u"\U0001F600"_qs, u"x"_qs});
}

void TextAccessibilityTest::piecesAtEveryOffset()
{
    QFETCH(QString, text);
    QFETCH(QAccessible::TextBoundaryType, boundary);
    QFETCH(QStringList, pieces);

    QLineEdit edit;
    edit.setText(text);
    QLabel label(text);
    // Keeps the label from guessing at rich text, so that both widgets hold the same characters.
    label.setTextFormat(Qt::PlainText);
    for (QWidget *widget : std::initializer_list<QWidget *>{&edit, &label}) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QAccessibleTextInterface *textInterface = accessible->textInterface();
        QVERIFY2(textInterface, widget->metaObject()->className());
        QCOMPARE(textInterface->characterCount(), text.size());
        // Runs up to and including the length, since the position after the last character is a
        // valid offset too.
        for (int offset = 0; offset <= text.size(); ++offset) {
            const QByteArray where = QByteArray(widget->metaObject()->className()) + " at offset " +
                                     QByteArray::number(offset);
            const Expected wanted = expected(pieces, offset, boundary);
            const Answer at =
                ask(textInterface, &QAccessibleTextInterface::textAtOffset, offset, boundary);
            const Answer before =
                ask(textInterface, &QAccessibleTextInterface::textBeforeOffset, offset, boundary);
            const Answer after =
                ask(textInterface, &QAccessibleTextInterface::textAfterOffset, offset, boundary);
            QVERIFY2(at == wanted.at, QByteArray(where + ": at " + described(at)).constData());
            QVERIFY2(before == wanted.before,
                     QByteArray(where + ": before " + described(before)).constData());
            QVERIFY2(after == wanted.after,
                     QByteArray(where + ": after " + described(after)).constData());
        }
    }
}

void TextAccessibilityTest::outsideTheTextIsNothing()
{
    QLineEdit edit(QStringLiteral("Project"));
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(text);
    // The nearest offsets outside on either side: -1 and -2 have meanings of their own, and 7, the
    // end of "Project", is still inside.
    for (const int offset : {-3, 8}) {
        for (const Ask question :
             {&QAccessibleTextInterface::textAtOffset, &QAccessibleTextInterface::textBeforeOffset,
              &QAccessibleTextInterface::textAfterOffset}) {
            // The parentheses keep the macro from splitting its argument at the commas within the
            // braces.
            QCOMPARE(ask(text, question, offset, QAccessible::WordBoundary), (Answer{{}, -1, -1}));
        }
    }
    // -1 stands for the end, -2 for the caret.
    QCOMPARE(ask(text, &QAccessibleTextInterface::textAtOffset, -1, QAccessible::LineBoundary),
             (Answer{u"Project"_qs, 0, 7}));
    edit.setText(QStringLiteral("My Project"));
    // Set after the text, because setText() moves the caret to the end. Position 1 lies inside "My
    // ", which the caret's offset must then find.
    edit.setCursorPosition(1);
    QCOMPARE(ask(text, &QAccessibleTextInterface::textAtOffset, -2, QAccessible::WordBoundary),
             (Answer{u"My "_qs, 0, 3}));
}

void TextAccessibilityTest::attributesRunOverTheWholeText()
{
    QLineEdit edit(QStringLiteral("mytimelog.txt"));
    QLabel label(QStringLiteral("Started: 12/21/99"));
    for (QWidget *widget : std::initializer_list<QWidget *>{&edit, &label}) {
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(widget)->textInterface();
        QVERIFY(text);
        const int length = text->characterCount();
        for (int offset = 0; offset <= length; ++offset) {
            // Starting values that are no valid range, so that the call has to write both.
            int start = -3;
            int end = -3;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, length);
        }
    }
}

void TextAccessibilityTest::lineEditEditsThroughItsValidator()
{
    QLineEdit edit(QStringLiteral("Project"));
    // Setting a validator leaves the present text alone, so "Project" stays until it is replaced.
    // The edit owns the validator as its parent.
    edit.setValidator(new QIntValidator(0, 99, &edit));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&edit);
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    QVERIFY(editable);
    // Replaces all seven letters at once; the result, 42, lies within 0 to 99 and is taken.
    editable->replaceText(0, 7, QStringLiteral("42"));
    QCOMPARE(edit.text(), u"42"_qs);
    // This would make "42x", which is no integer, so the text must stay as it was, both in the
    // widget and in the value the interface reports.
    editable->insertText(2, QStringLiteral("x"));
    QCOMPARE(edit.text(), u"42"_qs);
    QCOMPARE(accessible->text(QAccessible::Value), u"42"_qs);
    QVERIFY(accessible->state().editable);
}

QTEST_MAIN(TextAccessibilityTest)
#include "tst_textaccessibility.moc"
