/*
 * Hands the name's bytes to the system calls unchanged; 0700 admits only the owner.
 */
#include "TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

bool makeFolder(const QByteArray &name)
{
    return ::mkdir(name.constData(), 0700) == 0;
}

bool enterFolder(const QByteArray &name)
{
    return ::chdir(name.constData()) == 0;
}

bool removeFolder(const QByteArray &name)
{
    return ::rmdir(name.constData()) == 0;
}
