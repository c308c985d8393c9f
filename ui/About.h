#pragma once

/// PLACEHOLDER until the About box lands.
void ShowAboutBox();
