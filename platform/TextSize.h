#pragma once

/// The size of the windows' texts: a size in points, which follows the screen's dots per inch
/// and takes a bitmap face's own size, or else one in pixels.
struct TextSize
{
    int points = 0;
    int pixels = 0;
};

/// Windows gives its dialogs' face 8 points; elsewhere the texts keep the 11 pixels of the
/// stand-in that the layouts were measured in.
TextSize windowTextSize();
