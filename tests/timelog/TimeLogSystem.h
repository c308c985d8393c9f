#pragma once

// What the time log's cases have from the system they run on: the encoding of the log's text
// (UTF-8 on Linux, the ANSI code page on Windows) and the names only that system refuses.

/// What stands in the test's folder before a save that must fail.
enum class Setup
{
    Nothing,
    Folder,       // a folder under the log's name, with a file in it
    ReadOnlyFile, // an earlier log that may not be written
    EarlierLog,
    ReadOnlyFolder // a folder "locked" that may not be written
};

/// Fails the test case unless the process has the encoding that addEncodingRows' bytes are in,
/// so that a test environment with another one shows as such, not as a wrong log.
void requireLogEncoding();

/// Rows for copiesFieldsVerbatim (field, value, line, expected bytes) with text past ASCII, as
/// this system writes it.
void addEncodingRows();

/// Rows for failureLeavesFolderUntouched (fileName, setup) that only this system refuses.
void addRefusalRows();

/// Whether a folder that may not be written refuses this process a new file (root's is not).
bool readOnlyFolderRefuses();
