// SPDX-License-Identifier: GPL-2.0-or-later
// The composer's working sheet: the whole song as one long grid of rows
// by channels (cut into patterns only at the end, so echoes and releases
// may cross section borders), the channel roles, the harmony helpers that
// turn scale degrees into notes, and the part writers that fill the grid
// bar by bar. Internal to the tune composer.
#pragma once

#include <array>
#include <vector>

#include "demogen/tune_plan.h"
#include "demogen/xm_module.h"

namespace demogen {

enum ScoreChannel {
  kChKick,
  kChSnare,
  kChHat,
  kChOpenHat,
  kChCrash,
  kChBass,
  kChPad,  // three channels, one per chord voice
  kChLead = kChPad + 3,
  kChEcho,
  kChPluck,
  kScoreChannels
};

class Score {
 public:
  explicit Score(int rows) : rows_(rows), cells_(static_cast<size_t>(rows) * kScoreChannels) {}

  int rows() const { return rows_; }
  XmCell& at(int row, int channel) { return cells_[static_cast<size_t>(row) * kScoreChannels + channel]; }
  const XmCell& at(int row, int channel) const { return cells_[static_cast<size_t>(row) * kScoreChannels + channel]; }
  // Rows past the end are dropped (an echo of the last note, say).
  void note(int row, int channel, int note, int instrument, int volume);
  void keyOff(int row, int channel);
  void effect(int row, int channel, int effect, int param);
  // The rows [first, first + count) as a pattern.
  XmPattern pattern(int first, int count) const;

 private:
  int rows_;
  std::vector<XmCell> cells_;
};

// Scale degrees to notes in the tune's key. Degree 0 is the tonic; degrees
// run on past 6 into the next octave and below 0 into the one beneath.
class Harmony {
 public:
  explicit Harmony(const TunePlan& plan) : key_(plan.key > 6 ? plan.key - 12 : plan.key), mode_(plan.mode) {}
  // Semitones from the C of the tonic's octave (the key folded to -5..6).
  int semitone(int degree) const;
  // The note of `degree` counted from the tonic in XM octave `octave`.
  int note(int degree, int octave) const { return 1 + 12 * octave + semitone(degree); }
  // A chord root folded next to the tonic (-3..3), so parts move little.
  static int nearRoot(int degree);

 private:
  int key_;
  Mode mode_;
};

// Where one bar sits and what it carries.
struct Bar {
  int row;        // first row in the score
  int index;      // bar within its section
  int root;       // chord root degree
  int nextRoot;   // root of the following bar's chord
  SectionKind kind;
  bool fill;      // the drums play a fill in its second half
};

// The parts, each writing one bar.
enum class FillKind { kSnareRoll, kToms };
struct DrumBar {
  bool kick, snare, hats, busy;  // busy: the chorus hats
  FillKind fill;
};
void writeDrums(Score& score, const TunePlan& plan, const Bar& bar, const DrumBar& parts);
void writeBass(Score& score, const TunePlan& plan, const Harmony& harmony, const Bar& bar, int volume);
void writeArpeggio(Score& score, const TunePlan& plan, const Harmony& harmony, const Bar& bar, int volume);

// The pad's three voices, moved to the nearest inversion of each chord.
class PadVoices {
 public:
  void play(Score& score, const Harmony& harmony, int row, int root, int volume);
  void release(Score& score, int row);

 private:
  std::array<int, 3> notes_{};
  bool sounding_ = false;
};

// A lead melody: notes with their start and length in rows from the start
// of the section, and scale degrees.
struct MelodyNote {
  int step;
  int length;
  int degree;
};
using Melody = std::vector<MelodyNote>;

// A melody over `bars` bars (a multiple of two) on the chord roots given
// per bar: a two-bar motif stated four times on the changing chords, the
// second answering, the last closing on the tonic.
Melody composeMelody(const std::vector<int>& roots, int density, Lcg& rng);
// Writes `melody` from `row` on the lead channel, and its echo.
void writeMelody(Score& score, const Harmony& harmony, const Melody& melody, int row, int sectionRows, int volume,
                 int echoDelay);

}  // namespace demogen
