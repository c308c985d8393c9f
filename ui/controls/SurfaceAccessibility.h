#pragma once

/// Makes the graphic controls of every ControlSurface visible to screen readers: each control
/// with an accessible role becomes a child of the surface's accessible object, pressable
/// through the press action where it has one. Safe to call more than once.
void installSurfaceAccessibility();
