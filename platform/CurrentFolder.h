#pragma once

#include <QString>

/// The process's current folder as a path that names it, or an empty string when it has none:
/// the folder is gone, or its name does not survive being read as text (a name that is not
/// valid in the file-name encoding turns into replacement characters, and that path would name
/// another folder, one that anybody may have made).
QString currentFolderPath();
