#pragma once

class QUrl;

/// The desktop shell's "open".
namespace ShellOpen {

/// Asks the shell to open a web address in the user's browser; tells whether the request went
/// out, not whether a browser came up.
bool openAddress(const QUrl &address);

} // namespace ShellOpen
