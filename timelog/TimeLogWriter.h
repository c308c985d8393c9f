#pragma once

#include "AppError.h"
#include "TimeLogRecord.h"

#include <QByteArray>
#include <QFuture>

#include <functional>

/// The complete log file contents: eleven CR LF terminated lines in the locale's encoding.
/// Fields are copied as given: nothing is trimmed, quoted or escaped.
QByteArray timeLogText(const TimeLogRecord &record);

/// The error of a name under which no file can be made: "Cannot create file <name>".
AppError cannotCreateFile(const QString &fileName);

/// How the calling thread spends a save, which runs on a thread of its own: called once the save
/// has started, with its end to wait for, it returns when the save has ended, or earlier, and
/// the writer then waits for the end before it returns itself, running nothing: no file is left
/// half-written and no thread outlives its save.
using SaveWait = std::function<void(const QFuture<void> &saved)>;

/// The wait of a program with windows: a nested event loop until the save has ended, so that
/// its timers, paints and input go on however long a slow reader or disk takes. Whatever they
/// do runs inside WriteTimeLog; the caller keeps it from starting another save or taking away
/// what this one reports to. The application's exit ends the loop early.
void runEventsWhileSaving(const QFuture<void> &saved);

/// Replaces record.fileName (absolute, or relative to the current directory) with the log.
/// The replacement is atomic: on failure the old file stays as it was. How each kind of file is
/// treated is replaceFileContents's. `wait` is what the calling thread does meanwhile.
/// Throws AppError("Cannot create file <name>") when the file cannot be opened for writing and
/// AppError("Stream write error") when the contents cannot be stored in full.
void WriteTimeLog(const TimeLogRecord &record, const SaveWait &wait);
