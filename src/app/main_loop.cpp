#include "app/main_loop.h"

#include "app/settings.h"
#include "platform/platform.h"

LoopTurn mainLoopTurn(void (*renderFrame)()) {
  LoopTurn turn = LoopTurn::Frame;
  if (platform::peekMessage()) {
    platform::Message message;
    if (!platform::getMessage(&message)) return LoopTurn::Quit;
    platform::dispatchMessage(message);
    turn = LoopTurn::Message;
  } else {
    renderFrame();
  }
  return playbackFinished == 1 ? LoopTurn::Quit : turn;
}

int runMainLoop(void (*renderFrame)(), int maxFrames) {
  int frames = 0;
  while (maxFrames < 0 || frames < maxFrames) {
    const LoopTurn turn = mainLoopTurn(renderFrame);
    if (turn == LoopTurn::Quit) {
      // The frame that set playbackFinished still counts as rendered.
      break;
    }
    if (turn == LoopTurn::Frame) ++frames;
  }
  return frames;
}
