#pragma once

#include <QString>

class ControlSurface;
class GraphicControl;

/// Makes the graphic controls of every ControlSurface visible to screen readers: each control
/// with an accessible role becomes a child of the surface's accessible object, pressable
/// through the press action where it has one. Safe to call more than once.
void installSurfaceAccessibility();

/// Tells screen readers that the text of a control with an accessible role changed from
/// before, as a field's change is told: a reader speaks it only where it was asked to.
void tellTextChanged(ControlSurface &surface, GraphicControl &control, const QString &before);
