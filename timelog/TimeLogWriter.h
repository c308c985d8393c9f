#pragma once

#include "AppError.h"
#include "TimeLogRecord.h"

#include <QByteArray>

/// The complete log file contents: eleven CR LF terminated lines in the locale's encoding.
/// Fields are copied as given: nothing is trimmed, quoted or escaped.
QByteArray timeLogText(const TimeLogRecord &record);

/// The error of a name under which no file can be made: "Cannot create file <name>".
AppError cannotCreateFile(const QString &fileName);

/// Replaces record.fileName (absolute, or relative to the current directory) with the log.
/// The replacement is atomic: on failure the old file stays as it was. How each kind of file is
/// treated is replaceFileContents's.
///
/// Re-entrant: the file is written on a thread of its own while the calling thread runs a
/// nested event loop until the save has ended, so that its timers, paints and input go on
/// however long a slow reader or disk takes; the caller keeps what they do from starting
/// another save or taking away what this one reports to. A loop ended early, by the
/// application's exit, leaves this to wait for the save's end before it returns: no file is
/// left half-written and no thread outlives its save.
/// Throws AppError("Cannot create file <name>") when the file cannot be opened for writing and
/// AppError("Stream write error") when the contents cannot be stored in full.
void WriteTimeLog(const TimeLogRecord &record);
