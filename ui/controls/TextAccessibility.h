#pragma once

/// Gives the line edits and the text labels a text interface of the program's own, which
/// answers every boundary at every offset (TextBoundaries): Qt 6.4's own loops for good on the
/// word at the end of a text. Safe to call more than once; call it once the application is
/// made, so that it comes before Qt's own.
void installTextAccessibility();
