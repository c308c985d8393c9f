#include "MenuStyle.h"

#include "MenuRows.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QWidget>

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
        }
        return contents;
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
    static qreal scaleOf(const QWidget *widget)
    {
        return widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    }

    // The system's rows are in the screen's pixels, the style's sizes in logical ones.
    static int logical(int pixels, const QWidget *widget)
    {
        return qRound(pixels / scaleOf(widget));
    }

    static std::optional<MenuRows> rowsOf(const QWidget *widget)
    {
        const QFont font = widget ? widget->font() : QApplication::font("QMenu");
        return systemMenuRows(qRound(QFontMetricsF(font).height() * scaleOf(widget)));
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
