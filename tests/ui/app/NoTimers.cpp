// Preloaded into the real program: every timer reports that it did not start, as when the
// system has no timer left to give. Qt's own definition is the one this one stands in for.
#include <QTimer>

bool QTimer::isActive() const
{
    return false;
}
