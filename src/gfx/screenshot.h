// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures of the back buffer: what a frame shows, read back before the
// swap and written as a PNG (authors' shots, tests).
#pragma once

// Reads the lower-left width x height pixels of the back buffer and writes
// them, top row first, to `path` as an 8-bit RGB PNG. False on failure.
bool writeBackBufferPng(const char* path, int width, int height);

// Saves every picture asked for on the command line whose frame time has
// come; called once per frame, before the swap. A picture that cannot be
// written is reported on standard error and in the log.
void takeDueShots(float frameTime);
// At the end of a run: true when every picture asked for was written; each
// one whose frame never came is reported on standard error.
bool allShotsWritten();
