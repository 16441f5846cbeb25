// SPDX-License-Identifier: GPL-2.0-or-later
// --memory-log: every N-th frame of a run (live or exported) logs what the
// process holds, so that long runs can prove nothing grows frame by frame.
#pragma once

// Logs the line when `framesRendered` is a multiple of the run's
// --memory-log count (nothing when none was asked for).
void logMemoryEvery(long framesRendered);
