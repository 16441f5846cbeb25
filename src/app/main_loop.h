// SPDX-License-Identifier: GPL-2.0-or-later
// The main loop: a pending window message is handled, one per turn; a frame
// is rendered only when none is pending.
#pragma once

enum class LoopTurn { Message, Frame, Quit };

// One turn: handles exactly one message when one is pending (Quit when it
// is the quit message), otherwise calls `renderFrame` once and counts it in
// `framesRendered` when given. Quit also when playbackFinished is set after
// the turn.
LoopTurn mainLoopTurn(void (*renderFrame)(), int* framesRendered = nullptr);

// Turns until the quit message, playbackFinished or `maxFrames` rendered
// frames (-1: no limit). Returns the number of frames rendered.
int runMainLoop(void (*renderFrame)(), int maxFrames);
