// Linked into every Qt test: what Qt keeps for the user (the file dialog's history, caches)
// goes to Qt's test folders, never to the user's own, whatever HOME the test runs with.
#include <QStandardPaths>

namespace {

const bool g_testMode = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

} // namespace
