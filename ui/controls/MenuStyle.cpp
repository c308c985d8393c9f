#include "MenuStyle.h"

#include "MenuRows.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>
#include <QtMath>
#include <qdrawutil.h>

#include <optional>

namespace {

class MenuStyle final : public QProxyStyle
{
public:
    MenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize contents = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item)
            return contents;
        if (const std::optional<MenuRows> rows = rowsOf(widget)) {
            const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
            contents.setHeight(logical(separator ? rows->separator : rows->item, widget));
            // The text, then every item's shortcuts in one column after the widest text; the
            // menu adds the widest shortcut to the widest row itself.
            const Columns columns = columnsOf(*rows, widget);
            // The whole menu in the screen's pixels, its frame included, which rounds to a
            // whole number of logical pixels on each side.
            const int frame = 2 * rows->frame;
            const qreal whole = frame + columns.shortcuts + columns.widestShortcut + rows->right;
            const int width = qRound(whole / scaleOf(widget)) - 2 * logical(rows->frame, widget) -
                              columns.menusShortcuts;
            if (!separator)
                contents.setWidth(width);
        }
        return contents;
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        const std::optional<MenuRows> rows =
            element == CE_MenuItem && item ? rowsOf(widget) : std::nullopt;
        if (!rows) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // An etched line across the row, as the text starts before the base style's gutter.
            const QRect rect = item->rect;
            const int y = rect.top() + rect.height() / 2;
            qDrawShadeLine(painter, rect.left() + 1, y, rect.right() - 1, y, item->palette, true, 1,
                           0);
            return;
        }
        // The base style draws the row, its highlight and its check mark; the text goes where
        // the system puts it.
        QStyleOptionMenuItem row = *item;
        row.text.clear();
        QProxyStyle::drawControl(element, &row, painter, widget);

        const QString text = item->text.section(QLatin1Char('\t'), 0, 0);
        const QString shortcut = item->text.section(QLatin1Char('\t'), 1);
        const QRect rect = item->rect;
        const qreal scale = scaleOf(widget);
        int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
        flags |= proxy()->styleHint(SH_UnderlineShortcut, item, widget) ? Qt::TextShowMnemonic
                                                                        : Qt::TextHideMnemonic;
        const bool enabled = item->state & State_Enabled;
        const QPalette::ColorRole role =
            item->state & State_Selected ? QPalette::HighlightedText : QPalette::Text;
        const QRect textRect = rect.adjusted(logical(rows->textLeft, widget), 0, 0, 0);
        proxy()->drawItemText(painter, textRect, flags | Qt::AlignLeft, item->palette, enabled,
                              text, role);
        if (!shortcut.isEmpty()) {
            const int left = qRound(columnsOf(*rows, widget).shortcuts / scale);
            const QRect shortcutRect(rect.left() + left, rect.top(), rect.width() - left,
                                     rect.height());
            proxy()->drawItemText(painter, shortcutRect, flags | Qt::AlignLeft, item->palette,
                                  enabled, shortcut, role);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_MenuPanelWidth || metric == PM_MenuVMargin || metric == PM_MenuHMargin) {
            if (const std::optional<MenuRows> rows = rowsOf(widget))
                return metric == PM_MenuPanelWidth ? logical(rows->frame, widget) : 0;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    struct Columns
    {
        int shortcuts = 0; // where they start in a row
        int widestShortcut = 0;
        int menusShortcuts = 0; // what the menu adds to the widest row for them, in its pixels
    };

    // The rows' text and shortcuts line up in two columns, after the widest text and as wide
    // as the widest shortcut, in the screen's pixels. Each is as wide as the text drawn, or as
    // the system measures it in a font of the screen's pixels where that is wider: at a
    // fractional scale the text is laid out in logical pixels, which round it narrower.
    static Columns columnsOf(const MenuRows &rows, const QWidget *widget)
    {
        Columns columns;
        const auto *menu = qobject_cast<const QMenu *>(widget);
        if (!menu)
            return columns;
        const qreal scale = scaleOf(widget);
        const QFontMetrics logicalMetrics(menu->font());
        const QFontMetricsF drawn(menu->font());
        QFont font = menu->font();
        font.setPointSizeF(QFontInfo(font).pointSizeF() * scale);
        const QFontMetricsF screens(font);
        const auto advance = [&](const QString &text) {
            return qMax(drawn.horizontalAdvance(text) * scale, screens.horizontalAdvance(text));
        };
        qreal widest = 0;
        qreal widestShortcut = 0;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            QString text = action->text().section(QLatin1Char('\t'), 0, 0);
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            widest = qMax(widest, advance(text));
            const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
            widestShortcut = qMax(widestShortcut, advance(shortcut));
            columns.menusShortcuts =
                qMax(columns.menusShortcuts, logicalMetrics.horizontalAdvance(shortcut));
        }
        columns.widestShortcut = qCeil(widestShortcut);
        columns.shortcuts =
            rows.textLeft + qCeil(widest) + (widestShortcut > 0 ? rows.shortcutGap : 0);
        return columns;
    }

    static qreal scaleOf(const QWidget *widget)
    {
        return widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    }

    // The system's rows are in the screen's pixels, the style's sizes in logical ones.
    static int logical(int pixels, const QWidget *widget)
    {
        return qRound(pixels / scaleOf(widget));
    }

    static QString alphabet()
    {
        return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }

    static std::optional<MenuRows> rowsOf(const QWidget *widget)
    {
        const QFont font = widget ? widget->font() : QApplication::font("QMenu");
        const QFontMetricsF metrics(font);
        const qreal scale = scaleOf(widget);
        return systemMenuRows(qRound(metrics.height() * scale),
                              qRound(metrics.horizontalAdvance(alphabet()) * scale));
    }
};

} // namespace

QStyle *menuStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new MenuStyle;
        style->setParent(qApp);
    }
    return style;
}
