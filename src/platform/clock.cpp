// SPDX-License-Identifier: GPL-2.0-or-later
#include <chrono>

#include "platform/platform.h"

namespace platform {

double clockMs() {
  using namespace std::chrono;
  // Set once, by the first call, so results count from there and never run backwards.
  static const steady_clock::time_point start = steady_clock::now();
  return duration<double, std::milli>(steady_clock::now() - start).count();
}

}  // namespace platform
