#pragma once

class QIcon;

/// The Save button's two-image glyph: a check mark while enabled, its embossed outline while
/// disabled. One glyph for every dialog: the style caches what it draws of an icon under the icon's
/// identity, so a glyph loaded per dialog would be drawn and kept anew each time.
const QIcon &saveGlyph();
