// SPDX-License-Identifier: GPL-2.0-or-later
// Small XM modules made by the tests: one pattern, one instrument with one
// looped 8-bit square-wave sample, a note on the first row of channel 0.
#pragma once

#include <cstddef>
#include <string>

struct XmTune {
  int version = 0x0104;
  int channels = 2;
  int speed = 2;        // ticks per row
  int bpm = 255;        // a tick lasts 2.5 / bpm seconds
  int rows = 16;        // 16 rows at speed 2, bpm 255: about 0.31 s
  int orders = 1;       // song length: the one pattern played this many times
  int note = 49;        // C-4
  int samplePanning = 128;  // 0: hard left, 255: hard right
  int sampleVolume = 64;
  int amplitude = 100;  // of the square wave, 8-bit
};

// Where the parts of a written tune start, for cutting it short.
struct XmLayout {
  size_t pattern = 0;
  size_t patternData = 0;
  size_t instrument = 0;
  size_t sampleHeader = 0;
  size_t sampleData = 0;
  size_t end = 0;
};

std::string writeXm(const XmTune& tune, XmLayout* layout = nullptr);
