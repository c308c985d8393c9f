/*
 * Provides the About box call, which returns at once without opening anything.
 */
#include "About.h"

void ShowAboutBox() {}
