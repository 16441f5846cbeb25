// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/settings.h"

// Defines the shared globals; their starting values come from the header's initialisers.
Settings g_settings;
InputState g_input;
RunOptions g_run;
int playbackFinished = 0;
platform::Window* mainWindow = nullptr;
