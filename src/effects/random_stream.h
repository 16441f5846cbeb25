// SPDX-License-Identifier: GPL-2.0-or-later
// The program's one stream of random numbers, shared by the particle systems
// and the tentacles in the order they ask for values, so that what one effect
// draws shifts every later effect's numbers. It starts from seed 1 and is
// never reseeded while the show runs; the sequence is our own linear
// congruential generator, not the C library's rand(), whose sequence differs
// between C libraries.
// Main thread only.
#pragma once

constexpr int kRandomMax = 0x7FFF;

// Advances the stream: seed = seed * 214013 + 2531011 (32-bit wrap) and
// returns (seed >> 16) & 0x7FFF, 0..32767.
int randomValue();
// Puts the stream back to seed 1 (tests; a fresh process starts there).
void resetRandomStream();
