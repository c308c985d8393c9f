#pragma once

/// Lets a write beyond the file size limit fail as a short write instead of ending the
/// process. The program calls it once at start-up.
void ignoreFileSizeSignal();
