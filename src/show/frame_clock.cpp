#include "show/frame_clock.h"

#include "platform/platform.h"

void startFrameClock(FrameClock* clock, bool fixedStep) {
  clock->lastMs = platform::clockMs();
  clock->frame = 0.0f;
  clock->fixedStep = fixedStep;
  clock->started = false;
}

float advanceFrameClock(FrameClock* clock) {
  if (!clock->started) {
    clock->started = true;
    clock->lastMs = platform::clockMs();
    return clock->frame;
  }
  if (clock->fixedStep) {
    clock->frame += 1.0f;
  } else {
    const double now = platform::clockMs();
    clock->frame += static_cast<float>((now - clock->lastMs) / 1000.0 * FRAMES_PER_SECOND);
    clock->lastMs = now;
  }
  return clock->frame;
}
