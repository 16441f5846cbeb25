// SPDX-License-Identifier: GPL-2.0-or-later
// An XM module held in memory and its file image (FastTracker 2 layout,
// version 0x0104). The composer fills an XmModule; encodeXm turns it into
// the bytes of a .XM file: the header with the order table, the patterns
// with packed cells, then each instrument with its one sample header and
// the sample's delta-coded data. Everything is plain values: a module is
// built, encoded and dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demogen {

// Note values of a cell: 1 is C-0, 49 is C-4 (a sample at its own rate),
// 96 is B-7; 97 releases the note (key off).
constexpr int kXmNoteC4 = 49;
constexpr int kXmKeyOff = 97;
constexpr int kXmHighestNote = 96;

// Effect numbers used by the composer (the effect column).
constexpr int kXmEffectPanning = 0x08;      // 8xx: panning xx, 0 left .. 255 right
constexpr int kXmEffectExtended = 0x0E;     // E-command: high nibble says which
constexpr int kXmEffectSpeed = 0x0F;        // below 32: ticks per row, else BPM
constexpr int kXmEffectGlobalSlide = 0x11;  // Hxy: global volume up x / down y per tick
constexpr int kXmNoteDelay = 0xD0;          // E-command EDx: start the note at tick x

// One cell of a pattern. Zero fields are absent. `volume` is the volume
// column byte: 0x10 + v sets volume v (0..64).
struct XmCell {
  uint8_t note = 0;
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effect = 0;
  uint8_t param = 0;

  bool empty() const { return (note | instrument | volume | effect | param) == 0; }
  bool operator==(const XmCell&) const = default;
};

struct XmPattern {
  int rows = 64;  // 1..256
  std::vector<XmCell> cells;  // rows x channels, row-major

  bool operator==(const XmPattern&) const = default;
};

// A volume envelope: points of (tick, level 0..64), up to 12.
struct XmEnvelope {
  struct Point {
    uint16_t tick;
    uint8_t level;
  };
  std::vector<Point> points;  // empty: no envelope (key off cuts the note)
  int sustain = -1;           // index of the point held until key off, -1 none
};

// One sample: signed values, stored 16-bit or 8-bit (the high byte).
struct XmSample {
  std::vector<int16_t> data;
  bool sixteenBit = true;
  bool loop = false;     // forward loop over [loopStart, data.size())
  int loopStart = 0;     // in sample frames
  int volume = 64;       // 0..64
  int finetune = 0;      // -128..127, 1/128 semitone
  int panning = 128;     // 0 left .. 255 right
  int relativeNote = 0;  // semitones: at C-4 the sample plays at 8363 Hz x 2^(relativeNote/12)
};

struct XmInstrument {
  std::string name;  // up to 22 characters
  XmSample sample;
  XmEnvelope volumeEnvelope;
  int fadeout = 0;   // 0..4095: volume lost per tick after key off, in 1/32768
  int vibratoDepth = 0;  // automatic vibrato: depth 0..15, speed 0..63, sweep in ticks
  int vibratoRate = 0;
  int vibratoSweep = 0;
};

struct XmModule {
  std::string name;  // up to 20 characters
  int channels = 8;
  int speed = 6;  // ticks per row
  int bpm = 125;  // a tick lasts 2.5 / bpm seconds
  std::vector<uint8_t> orders;  // pattern numbers, played once in this order
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;  // instrument n in a cell is instruments[n - 1]
};

// The file image of `module`.
std::string encodeXm(const XmModule& module);

// Playing time of the order list once through, from the speed and BPM
// settings and the Fxx effects met on the way. Valid for modules without
// jumps, breaks or pattern delays, as the composer writes them.
double xmPlaySeconds(const XmModule& module);

}  // namespace demogen
