// POSIX ends a process that writes past its file size limit with SIGXFSZ.
#include "FileSizeSignal.h"

#include <csignal>

void ignoreFileSizeSignal()
{
    // The write past the limit then returns short, which the writer reports.
    std::signal(SIGXFSZ, SIG_IGN);
}
