// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/frame_clock.h"

#include "platform/platform.h"

namespace {

double now(const FrameClock& clock) { return clock.clockMs != nullptr ? clock.clockMs() : platform::clockMs(); }

}  // namespace

void startFrameClock(FrameClock* clock, bool fixedStep, double fixedStepFrames) {
  clock->lastMs = now(*clock);
  clock->frame = 0.0f;
  clock->exactFrame = 0.0;
  clock->fixedStep = fixedStep;
  clock->fixedStepFrames = fixedStepFrames;
  clock->started = false;
}

float advanceFrameClock(FrameClock* clock) {
  if (!clock->started) {
    clock->started = true;
    clock->lastMs = now(*clock);
    return clock->frame;
  }
  // A frame time set from outside (a start frame, the timeline's loop)
  // takes over from the exact one.
  if (static_cast<float>(clock->exactFrame) != clock->frame) clock->exactFrame = clock->frame;
  if (clock->fixedStep) {
    clock->exactFrame += clock->fixedStepFrames;
  } else {
    const double ms = now(*clock);
    clock->exactFrame += (ms - clock->lastMs) / 1000.0 * FRAMES_PER_SECOND;
    clock->lastMs = ms;
  }
  clock->frame = static_cast<float>(clock->exactFrame);
  return clock->frame;
}
