/*
 * Holds one process-wide hook, created empty on the first call.
 */
#include "FileReplace.h"

std::function<void(qint64 lastedMs)> &whileSaveWaits()
{
    static std::function<void(qint64)> hook;
    return hook;
}
