#pragma once

class QStyle;

/// The style for every group frame of every dialog; the application deletes it.
QStyle *groupFrameStyle();
