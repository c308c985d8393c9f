#pragma once

/// Keeps the program to the message bus its session gives it, if any. Where none is named
/// (DBUS_SESSION_BUS_ADDRESS unset: a bare X session, `ssh -X`), D-Bus would start a bus of its
/// own for the display as soon as one of Qt's parts asks for the session bus (the accessibility
/// bridge, the theme); that bus outlives the program and writes into the home folder. The
/// program keeps nothing between runs and leaves nothing running: it then uses no bus at all.
/// Called once at start-up, before the application object exists.
void useOnlyTheGivenSessionBus();
