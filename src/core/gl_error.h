// SPDX-License-Identifier: GPL-2.0-or-later
// glError: logs a pending OpenGL error with the caller's place and never
// stops the run, so a faulty GL call shows up in the log without ending
// the show.
#pragma once

// Logs one pending OpenGL error with the caller's place; 0 when none was
// pending.
int glError(int line, const char* file);
#define GL_ERROR_CHECK() glError(__LINE__, __FILE__)
