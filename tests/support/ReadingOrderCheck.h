#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

/// Whether `text`, laid out on one left-to-right line in `font` as a label or a title bar lays it
/// out, shows its characters in their order from left to right. Letters of right-to-left scripts
/// are passed over, since they read right to left wherever they stand, and so are the invisible
/// marks. On failure `shown` tells the characters in the order they appear on screen.
inline bool readsLeftToRight(const QString &text, const QFont &font, QString *shown = nullptr)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();

    bool inOrder = true;
    qreal previous = -1;
    QMultiMap<qreal, QChar> onScreen;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Format || c.direction() == QChar::DirR ||
            c.direction() == QChar::DirAL)
            continue;
        const qreal x = line.cursorToX(i);
        onScreen.insert(x, c);
        if (x <= previous)
            inOrder = false;
        previous = x;
    }
    if (shown) {
        shown->clear();
        for (const QChar c : onScreen)
            shown->append(c);
    }
    return inOrder;
}
