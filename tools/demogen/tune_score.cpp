// SPDX-License-Identifier: GPL-2.0-or-later
#include "demogen/tune_score.h"

#include <algorithm>

namespace demogen {

// A pitch outside the XM range drops the whole note. The effect column is left alone, so a panning
// set on the same cell survives.
void Score::note(int row, int channel, int note, int instrument, int volume) {
  if (row < 0 || row >= rows_ || note < 1 || note > kXmHighestNote) return;
  XmCell& c = at(row, channel);
  c.note = static_cast<uint8_t>(note);
  c.instrument = static_cast<uint8_t>(instrument);
  // The XM volume column sets volumes 0..64 as 0x10..0x50, so 48 is stored as 0x40.
  c.volume = static_cast<uint8_t>(0x10 + std::min(std::max(volume, 0), 64));
}

// Replaces any note already in the cell, so the later writer wins.
void Score::keyOff(int row, int channel) {
  if (row < 0 || row >= rows_) return;
  XmCell& c = at(row, channel);
  c.note = kXmKeyOff;
  c.instrument = 0;
  c.volume = 0;
}

void Score::effect(int row, int channel, int effect, int param) {
  if (row < 0 || row >= rows_) return;
  at(row, channel).effect = static_cast<uint8_t>(effect);
  at(row, channel).param = static_cast<uint8_t>(param);
}

// The caller keeps first + count within the grid; nothing is clipped here.
XmPattern Score::pattern(int first, int count) const {
  XmPattern p;
  p.rows = count;
  p.cells.assign(cells_.begin() + static_cast<size_t>(first) * kScoreChannels,
                 cells_.begin() + static_cast<size_t>(first + count) * kScoreChannels);
  return p;
}

int Harmony::semitone(int degree) const {
  // Division rounded down, so the mode index stays in 0..6 below the tonic: degree -1 gives octave
  // -1 and step 6, degree -7 gives octave -1 and step 0.
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return key_ + 12 * octave + mode_[degree - 7 * octave];
}

// Folds by one octave only, for roots 0..6: 4 becomes -3 and 6 becomes -1.
int Harmony::nearRoot(int degree) { return degree > 3 ? degree - 7 : degree; }

}  // namespace demogen
