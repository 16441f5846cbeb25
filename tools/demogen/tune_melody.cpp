// SPDX-License-Identifier: GPL-2.0-or-later
// Lead melodies. A two-bar motif is drawn once: a rhythm of note lengths
// (shorter for busier tunes, with a few rests) and a line of steps in the
// scale, chord tones on the strong beats, neighbours between, rising in
// the first bar and falling in the second. The motif is stated on each
// two-bar span of the section's chords, relative to each bar's chord root,
// so it follows the harmony; the second statement answers on another chord
// tone and the last one comes home to the tonic and holds it.
#include <algorithm>
#include <cstdlib>

#include "demogen/tune_score.h"

namespace demogen {
namespace {

constexpr int kMotifSteps = 2 * kStepsPerBar;

struct MotifNote {
  int step;
  int length;
  int offset;  // scale steps above the bar's chord root
  bool rest;
};

std::vector<MotifNote> motifRhythm(int density, Lcg& rng) {
  static const int kLengths[3][6] = {{4, 8, 8, 6, 12, 4}, {2, 4, 4, 6, 2, 8}, {2, 2, 4, 2, 6, 4}};
  static const int kRestChance[3] = {20, 12, 8};  // percent
  std::vector<MotifNote> notes;
  for (int step = 0; step < kMotifSteps;) {
    const int length = std::min(kLengths[density][rng.below(6)], kMotifSteps - step);
    notes.push_back({step, length, 0, false});
    step += length;
  }
  for (size_t i = 1; i + 1 < notes.size(); ++i) notes[i].rest = rng.below(100) < kRestChance[density];
  return notes;
}

// Chord tones (as offsets) near `from`, one picked at random among the closest.
int nearChordTone(int from, Lcg& rng) {
  static const int kTones[] = {-3, 0, 2, 4, 7, 9};
  int candidates[6], count = 0;
  for (int tone : kTones)
    if (std::abs(tone - from) <= 2) candidates[count++] = tone;
  if (count == 0) return from < 0 ? -3 : (from > 9 ? 9 : 4);
  return candidates[rng.below(count)];
}

std::vector<MotifNote> drawMotif(int density, Lcg& rng) {
  std::vector<MotifNote> notes = motifRhythm(density, rng);
  int pitch = 2 * rng.below(3);  // root, third or fifth
  for (MotifNote& n : notes) {
    const int direction = n.step < kStepsPerBar ? 1 : -1;
    if (n.step % 8 == 0) {
      pitch = nearChordTone(pitch + direction, rng);
    } else {
      const int move = 1 + rng.below(2);
      pitch += rng.below(10) < 7 ? direction * move : -direction * move;
    }
    n.offset = pitch = std::clamp(pitch, -3, 9);
  }
  return notes;
}

}  // namespace

Melody composeMelody(const std::vector<int>& roots, int density, Lcg& rng) {
  const std::vector<MotifNote> motif = drawMotif(std::clamp(density, 0, 2), rng);
  const int statements = static_cast<int>(roots.size()) / 2;
  Melody melody;
  for (int k = 0; k < statements; ++k) {
    const int first = static_cast<int>(melody.size());
    for (size_t i = 0; i < motif.size(); ++i) {
      const MotifNote& m = motif[i];
      if (m.rest) continue;
      int offset = m.offset;
      const bool last = i + 1 == motif.size();
      if (last && k % 2 == 1 && k + 1 < statements) offset = offset == 4 ? 2 : 4;  // the answer
      const int bar = 2 * k + m.step / kStepsPerBar;
      melody.push_back({kMotifSteps * k + m.step, m.length, Harmony::nearRoot(roots[bar]) + offset});
    }
    // The close: the statement's last note goes to the nearest tonic.
    if (k + 1 == statements && static_cast<int>(melody.size()) > first) {
      MelodyNote& end = melody.back();
      end.degree = end.degree >= 4 ? 7 : 0;
    }
  }
  return melody;
}

void writeMelody(Score& score, const Harmony& harmony, const Melody& melody, int row, int sectionRows, int volume,
                 int echoDelay) {
  constexpr int kOctave = 5;
  for (size_t i = 0; i < melody.size(); ++i) {
    const MelodyNote& n = melody[i];
    const int note = harmony.note(n.degree, kOctave);
    const int echoVolume = volume * 2 / 5;
    score.note(row + n.step, kChLead, note, kLead, volume);
    score.note(row + n.step + echoDelay, kChEcho, note, kEcho, echoVolume);
    // Released where a rest follows and at the section's end; legato otherwise.
    const bool last = i + 1 == melody.size();
    const int end = std::min(n.step + n.length, sectionRows - 1);
    if (last || melody[i + 1].step > end) {
      score.keyOff(row + end, kChLead);
      score.keyOff(row + end + echoDelay, kChEcho);
    }
  }
}

}  // namespace demogen
