#pragma once

#include <QKeySequence>
#include <QString>

/// Gives the items of menus and menu bars an accessible interface of the program's own, as
/// Qt's reads them, but with the key binding in the form screen readers read: the mnemonic,
/// the menu path and the shortcut, apart by semicolons, the shortcut as GTK names it
/// ("<Control>s"). Qt's gives the shortcut alone, where a reader looks for the mnemonic.
/// Safe to call more than once; call it once the application is made.
void installMenuItemAccessibility();

/// The key binding a screen reader reads for an item of caption (with its & before the
/// mnemonic) and shortcut: "x;;<Control>x" for "E&xit" and Ctrl+X.
QString menuItemKeyBinding(const QString &caption, const QKeySequence &shortcut);
