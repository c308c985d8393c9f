#pragma once

/// The system's end of the user's session (logging off, shutting down), as it reaches a program
/// that has accepted it.
///
/// Ends the process at once with status 0 when the system tells it that the session ends,
/// whatever window is up and whatever runs: nothing is saved on the way out, and a save in
/// progress ends as a kill would end it, the old file whole. Windows ends a program itself
/// once it has answered the last WM_ENDSESSION, and only one that ended before that ends with
/// a status of its own; the program's own end, through the message loop, comes too late from a
/// modal window. On POSIX systems the session manager's Die reaches the program as a Quit
/// instead (Application::endAtEveryQuit). Called once the application exists.
void endWithTheSession();
