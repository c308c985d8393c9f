#include "GroupFrameStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QtWidgets/qdrawutil.h>

namespace {

/// Group frames as the layouts were drawn for: the caption sits on the frame's top line, which runs
/// through the caption's middle, so the children at top 16 stand inside the frame. (Fusion puts
/// the caption above the frame, whose top line then crosses the edits.)
class GroupFrameStyle final : public QProxyStyle
{
public:
    GroupFrameStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !group)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QFontMetrics &metrics = group->fontMetrics;
        const QRect frame = group->rect.adjusted(0, metrics.height() / 2, 0, 0);
        switch (part) {
        case SC_GroupBoxLabel:
            return {CaptionLeft, 0, metrics.horizontalAdvance(group->text) + 2 * CaptionGap,
                    metrics.height()};
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return frame.adjusted(2, 2, -2, -2);
        default:
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *group = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !group) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->save();
        // An etched rule, a shadow line inside a highlight line, broken where the caption is.
        painter->setClipRegion(QRegion(group->rect) - label);
        qDrawShadeRect(painter, subControlRect(control, option, SC_GroupBoxFrame, widget),
                       group->palette, true, 1, 0);
        painter->restore();
        drawItemText(painter, label.adjusted(CaptionGap, 0, -CaptionGap, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, group->palette,
                     group->state & State_Enabled, group->text, QPalette::WindowText);
    }

private:
    static constexpr int CaptionLeft = 6;
    static constexpr int CaptionGap = 2;
};

} // namespace

QStyle *groupFrameStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GroupFrameStyle;
        style->setParent(qApp);
    }
    return style;
}
