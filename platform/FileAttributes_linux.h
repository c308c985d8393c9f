#pragma once

#include "FileLocate_linux.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <sys/types.h>

/// Extended attributes by name, in the order the file system lists them.
using Attributes = QList<QPair<QByteArray, QByteArray>>;

/// What the new file must carry before it gets the name: the old file's owner, group, mode and
/// attributes, or for a new log the mode a plain creation would give it.
struct Kept
{
    bool replacing = false;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    Attributes attributes;
};

/// The path through which a descriptor's file is reached, attributes and all.
QByteArray procPath(int fd);

/// Every extended attribute of the file under the name, its access ACL among them, provided it
/// is still the one that was looked at; false when one cannot be read, as the new file would
/// then lack it. By descriptor, so that a system without /proc keeps them too.
bool readAttributes(const Destination &place, Attributes &attributes);

/// The mode a file that open(2) creates with 0666 gets in the folder: its default ACL decides
/// where it has one, else the umask.
mode_t newFileMode(int folder);

/// Gives the new file, once its last byte is written (a write clears set-user-ID, set-group-ID
/// and security.capability), what it keeps, in the order cp --preserve=all gives it: owner and
/// group (a change of owner clears those too), then the mode, then the extended attributes with
/// the access ACL last. Nothing is asked that the file has already, so that a file system that
/// refuses chmod or chown still saves a file it has nothing to change on. False where the
/// kernel or file system refuses one.
bool keep(int fd, const Kept &kept);
