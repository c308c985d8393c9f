#include "KeyPlace.h"

#include <QKeyEvent>

#include <xkbcommon/xkbcommon.h>

namespace {

/// A US keymap of xkbcommon's own, compiled once. X servers and Wayland compositors alike give
/// a key's evdev code plus 8, which is what xkbcommon's evdev rules name the keys by.
class UsKeymap
{
public:
    UsKeymap()
    {
        // The user's XKB_DEFAULT_* variables must not turn it into their own layout.
        m_context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        if (!m_context)
            return;
        const xkb_rule_names us{"evdev", "pc105", "us", "", ""};
        m_keymap = xkb_keymap_new_from_names(m_context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~UsKeymap()
    {
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    UsKeymap(const UsKeymap &) = delete;
    UsKeymap &operator=(const UsKeymap &) = delete;

    /// The keysym of the key's first level, unshifted; XKB_KEY_NoSymbol where there is none.
    xkb_keysym_t keysym(xkb_keycode_t keycode) const
    {
        if (!m_keymap || keycode < xkb_keymap_min_keycode(m_keymap) ||
            keycode > xkb_keymap_max_keycode(m_keymap))
            return XKB_KEY_NoSymbol;
        const xkb_keysym_t *symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(m_keymap, keycode, 0, 0, &symbols) != 1)
            return XKB_KEY_NoSymbol;
        return symbols[0];
    }

private:
    xkb_context *m_context = nullptr;
    xkb_keymap *m_keymap = nullptr;
};

} // namespace

namespace KeyPlace {

int usKey(const QKeyEvent &event)
{
    static const UsKeymap us;
    const xkb_keysym_t symbol = us.keysym(event.nativeScanCode());
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z)
        return Qt::Key_A + int(symbol - XKB_KEY_a);
    if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9)
        return Qt::Key_0 + int(symbol - XKB_KEY_0);
    return 0;
}

} // namespace KeyPlace
