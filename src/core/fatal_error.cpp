// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstdlib>

#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace {

// Reports an unrecoverable error, then runs the registered hooks from a fixed array and ends the
// process. Hooks must be registered before the failure, and an installed terminator takes over
// only after they have run.
constexpr int kMaxExitHooks = 128;
void (*g_exitHooks[kMaxExitHooks])() = {};
int g_exitHookCount = 0;
FatalTerminator g_terminator = nullptr;

}  // namespace

void registerExitHook(void (*hook)()) {
  if (hook == nullptr || g_exitHookCount >= kMaxExitHooks) return;
  g_exitHooks[g_exitHookCount++] = hook;
}

void clearExitHooks() {
  for (int i = 0; i < g_exitHookCount; ++i) g_exitHooks[i] = nullptr;
  g_exitHookCount = 0;
}

void setFatalTerminator(FatalTerminator terminator) { g_terminator = terminator; }

void fatalError(int line, const char* file, const char* message) {
  std::printf("\n PROGRAM: -- ERROR: at %s %i : %s ", file, line, message);
  writeLog("\n PROGRAM: -- ERROR: at %s %i : %s ", file, line, message);
  std::fflush(stdout);
  platform::showMessageBox(mainWindow, message, "ERROR");
  for (int i = 0; i < g_exitHookCount; ++i)
    if (g_exitHooks[i] != nullptr) g_exitHooks[i]();
  // A failure ends with a failure status: 1.
  if (g_terminator != nullptr) g_terminator(1, message);
  // Reached without a terminator or when one returns, so fatalError still never returns. _Exit
  // need not flush stdio buffers and skips atexit handlers, hence the explicit flush.
  std::fflush(nullptr);
  std::_Exit(1);
}
