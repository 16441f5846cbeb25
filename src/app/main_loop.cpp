// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_loop.h"

#include "core/settings.h"
#include "platform/platform.h"

// Alternates between window messages and frames, with messages going first. Only rendered frames
// are counted, so messages do not use up the limit of runMainLoop. playbackFinished is read after
// the work, so the frame that sets it still counts.
LoopTurn mainLoopTurn(void (*renderFrame)(), int* framesRendered) {
  LoopTurn turn = LoopTurn::Frame;
  if (platform::peekMessage()) {
    platform::Message message;
    if (!platform::getMessage(&message)) return LoopTurn::Quit;
    platform::dispatchMessage(message);
    turn = LoopTurn::Message;
  } else {
    renderFrame();
    if (framesRendered != nullptr) ++*framesRendered;
  }
  return playbackFinished == 1 ? LoopTurn::Quit : turn;
}

int runMainLoop(void (*renderFrame)(), int maxFrames) {
  int frames = 0;
  while (maxFrames < 0 || frames < maxFrames)
    if (mainLoopTurn(renderFrame, &frames) == LoopTurn::Quit) break;
  return frames;
}
