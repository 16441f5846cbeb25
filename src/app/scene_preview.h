// SPDX-License-Identifier: GPL-2.0-or-later
// The scene preview: one .3ds scene played on its own, looping its
// keyframe range through its camera with its lights, so that an author can
// check a file before writing scripts for it. It takes the place of the
// show in the main loop.
#pragma once

void previewInit(const char* scenePath, const char* cameraName);
void previewFrame();
void previewShutdown();
