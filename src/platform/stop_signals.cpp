// SPDX-License-Identifier: GPL-2.0-or-later
// Ctrl-C, kill and a closed terminal end a live run the way Escape does: the
// signal is only noted here, and the message queue hands it on as the quit
// message, so that the run shuts down as it normally does (the desktop's
// display mode back, the statistics and the allocation report written). A
// second signal ends the process at once, as it would have without this.
#include <signal.h>

#include "platform/platform_local.h"

namespace platform {
namespace {

volatile sig_atomic_t g_pending = 0;  // a signal the queue has not handed on yet
volatile sig_atomic_t g_seen = 0;     // a signal has come

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int number) {
  if (g_seen != 0) {
    // The signal is blocked while this runs: raised again with its own
    // action, it ends the process as soon as this returns.
    struct sigaction ownAction {};
    ownAction.sa_handler = SIG_DFL;
    sigemptyset(&ownAction.sa_mask);
    sigaction(number, &ownAction, nullptr);
    raise(number);
    return;
  }
  g_seen = 1;
  g_pending = 1;
}

}  // namespace

void quitOnStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : kStopSignals) sigaction(number, &action, nullptr);
}

bool takeStopSignal() {
  if (g_pending == 0) return false;
  g_pending = 0;
  return true;
}

}  // namespace platform
