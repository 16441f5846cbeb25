// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/memory_log.h"

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/platform.h"

// Tests for a count of zero or less first, since the modulo would divide by zero; with a count of
// 100, frames 100 and 200 are logged and 150 is not.
void logMemoryEvery(long framesRendered) {
  if (g_run.memoryLogEvery <= 0 || framesRendered % g_run.memoryLogEvery != 0) return;
  writeLog("\n PROGRAM: -- Memory at frame %li: resident %li kB, tracked %i bytes ", framesRendered,
           platform::residentKilobytes(), memoryWasted());
}
