/*
 * Answers screen readers for line edits and text labels. textFactory() picks LineEditAccessible or
 * LabelAccessible by the object's type; both feed the shared text answers through shownText(),
 * which gives nothing for a hidden field and plain text for a formatted label. Whatever value a
 * reader writes into a field passes through replaceWhole(), where the field's validator can refuse
 * or alter it. Neither class keeps state of its own: each answer is read from the widget at the
 * time of the query.
 */
#include "TextAccessibility.h"

#include "TextAnswers.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QValidator>

namespace {

class LineEditAccessible final : public TextAnswers<QAccessibleWidget>,
                                 public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit *edit)
        : TextAnswers<QAccessibleWidget>(edit, QAccessible::EditableText)
    {
        // Objects connected to these signals are reported to a reader as controlled by the field.
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text kind) const override
    {
        QString text;
        if (kind == QAccessible::Value) {
            // A hidden text gives away no more than its length, six letters as six asterisks, and
            // with NoEcho not even that.
            if (edit()->echoMode() == QLineEdit::Normal)
                text = edit()->text();
            else if (edit()->echoMode() != QLineEdit::NoEcho)
                text = QString(edit()->text().size(), u'*');
        }
        if (text.isEmpty())
            text = QAccessibleWidget::text(kind);
        // The placeholder serves only where the base class finds no description.
        if (text.isEmpty() && kind == QAccessible::Description)
            text = edit()->placeholderText();
        return text;
    }
    void setText(QAccessible::Text kind, const QString &text) override
    {
        if (kind != QAccessible::Value) {
            QAccessibleWidget::setText(kind, text);
            return;
        }
        replaceWhole(text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (edit()->isReadOnly())
            state.readOnly = true;
        else
            state.editable = true;
        if (edit()->echoMode() != QLineEdit::Normal)
            state.passwordEdit = true;
        state.selectableText = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface's caret and selection are the field's.
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A field has at most one selection, number 0; another index, or nothing selected, reports
        // the empty range 0 to 0.
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = *startOffset + edit()->selectionLength();
    }
    void addSelection(int startOffset, int endOffset) override
    {
        // There is just one selection, so adding one replaces what was selected.
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        // The offsets become a start and a length: 2 to 5 is a selection of 3 characters from 2.
        if (index == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    QRect characterRect(int offset) const override
    {
        const QString shown = shownText();
        if (offset < 0 || offset >= shown.size())
            return {};
        // Measured from the caret, the one place the field tells, so that a scrolled text is
        // placed where it is drawn.
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QFontMetrics metrics(edit()->font());
        // With the caret at x 50 before character 4 and letters 8 wide, character 1 lies at 50 + 8
        // - 32 = 26.
        const int x = caret.x() + metrics.horizontalAdvance(shown.left(offset)) -
                      metrics.horizontalAdvance(shown.left(cursorPosition()));
        const QRect local(x, caret.y(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                          caret.height());
        return {edit()->mapToGlobal(local.topLeft()), local.size()};
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        edit()->setCursorPosition(endIndex);
        // The start comes last, so the caret rests there and the field scrolls to show it; a
        // selection is lost on the way.
        edit()->setCursorPosition(startIndex);
    }

    void deleteText(int startOffset, int endOffset) override
    {
        // The edit is made on a copy of the whole text, so the validator judges the result and not
        // the piece: taking 2 to 4 out of "abcdef" offers it "abef".
        replaceWhole(edit()->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        replaceWhole(edit()->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        replaceWhole(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

protected:
    QString shownText() const override
    {
        // The character count is thus 0 in any other echo mode, even where text() offers asterisks
        // as the value.
        return edit()->echoMode() == QLineEdit::Normal ? edit()->text() : QString();
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }

    /// A screen reader's edit is typed text: the field's validator has its say.
    void replaceWhole(QString text)
    {
        if (const QValidator *validator = edit()->validator()) {
            int position = 0;
            // Fixup comes first, giving the validator a chance to mend what it would refuse.
            // validate() may rewrite the text too, and an Intermediate result passes; only Invalid
            // leaves the field as it was.
            validator->fixup(text);
            if (validator->validate(text, position) == QValidator::Invalid)
                return;
        }
        // setText() emits textChanged but not textEdited, and puts the caret at the end.
        edit()->setText(text);
    }
};

/// A label of text (not a picture): its text read only, with no caret and no selection.
class LabelAccessible final : public ReadOnlyTextAnswers<QAccessibleWidget>
{
public:
    explicit LabelAccessible(QLabel *label)
        : ReadOnlyTextAnswers<QAccessibleWidget>(label, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return plainText();
        if (kind == QAccessible::Value)
            return {};
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        QWidget *buddy = label()->buddy();
        // match is a set of flags: the buddy is added only when Labelled is among them, and tells
        // which control this label names.
        if (buddy && (match & QAccessible::Labelled)) {
            if (QAccessibleInterface *named = QAccessible::queryAccessibleInterface(buddy))
                related.append({named, QAccessible::Labelled});
        }
        return related;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }

protected:
    QString shownText() const override { return plainText(); }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }

    QString plainText() const
    {
        QString text = label()->text();
        // AutoText needs the guess, or tags would be read aloud. The markup goes before the
        // mnemonic, since an entity begins with an ampersand that withoutMnemonic() would drop.
        if (label()->textFormat() == Qt::RichText ||
            (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        // A label for another control shows its letter underlined, not its ampersand.
        return label()->buddy() ? withoutMnemonic(text) : text;
    }

    static QString withoutMnemonic(const QString &text)
    {
        QString plain;
        for (qsizetype at = 0; at < text.size(); ++at) {
            // An ampersand gives way to the character after it: "&Name" becomes "Name" and "A &&
            // B" becomes "A & B". One at the very end has nothing after it and stays.
            if (text.at(at) == u'&' && at + 1 < text.size())
                ++at;
            plain += text.at(at);
        }
        return plain;
    }
};

QAccessibleInterface *textFactory(const QString &, QObject *object)
{
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return new LineEditAccessible(edit);
    // A picture stays Qt's.
    if (auto *label = qobject_cast<QLabel *>(object);
        label && label->pixmap().isNull() && label->picture().isNull() && !label->movie())
        return new LabelAccessible(label);
    return nullptr;
}

} // namespace

void installTextAccessibility()
{
    static const bool installed = [] {
        // Qt asks the factories from the last installed to the first.
        QAccessible::installFactory(&textFactory);
        return true;
    }();
    Q_UNUSED(installed)
}
