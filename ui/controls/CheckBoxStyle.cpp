#include "CheckBoxStyle.h"

#include "ErrorBox.h"
#include "FocusCues.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

class CheckBoxStyle final : public QProxyStyle
{
public:
    CheckBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (element != CE_CheckBox || !box) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The base style's own cue, a faint frame in the highlight colour, does not show on
        // black: the dotted rectangle stands for it.
        QStyleOptionButton plain(*box);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        // Whenever the box has the focus and the window shows its cues: the main window starts
        // with the focus there, where only the keyboard can move it, and Qt forgets a
        // keyboard's focus change when a window shows.
        if ((box->state & State_HasFocus) && !box->text.isEmpty() &&
            (!widget || FocusCues::shown(*widget)))
            drawDottedRect(painter, captionFrame(box, widget),
                           box->palette.color(QPalette::WindowText));
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(option->palette.color(QPalette::Text));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    /// One pixel outside the caption's letters, inside the control.
    QRect captionFrame(const QStyleOptionButton *box, const QWidget *widget) const
    {
        const QRect contents = subElementRect(SE_CheckBoxContents, box, widget);
        const QRect letters = itemTextRect(box->fontMetrics, contents,
                                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                           box->state & State_Enabled, box->text);
        return letters.adjusted(-2, -1, 2, 1) & box->rect;
    }

    /// Every other pixel of the rectangle's edge, as a Windows focus rectangle is drawn.
    static void drawDottedRect(QPainter *painter, const QRect &frame, const QColor &colour)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const auto dot = [&](int x, int y) {
            if ((x + y) % 2 == 0)
                painter->fillRect(x, y, 1, 1, colour);
        };
        for (int x = frame.left(); x <= frame.right(); ++x) {
            dot(x, frame.top());
            dot(x, frame.bottom());
        }
        for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
            dot(frame.left(), y);
            dot(frame.right(), y);
        }
        painter->restore();
    }
};

/// The keys with which Windows shows a window's focus cues: the menu keys and those that move
/// the focus.
bool showsCues(int key)
{
    switch (key) {
    case Qt::Key_Alt:
    case Qt::Key_F10:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

class KeyboardCues final : public QObject
{
public:
    explicit KeyboardCues(QWidget &window) : QObject(&window), m_window(window)
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show && !m_started) {
            m_started = true;
            guarded([&] { FocusCues::start(m_window); });
        } else if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
                   static_cast<QWidget *>(watched)->window() == &m_window &&
                   showsCues(static_cast<QKeyEvent *>(event)->key())) {
            guarded([&] { FocusCues::keyboardUsed(m_window); });
        }
        return false;
    }

private:
    QWidget &m_window;
    bool m_started = false;
};

} // namespace

void followKeyboardCues(QWidget &window)
{
    new KeyboardCues(window);
}

QStyle *checkBoxStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new CheckBoxStyle;
        style->setParent(qApp);
    }
    return style;
}
