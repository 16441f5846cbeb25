// SPDX-License-Identifier: GPL-2.0-or-later
// The plan of one tune, drawn from its seed within the character its title
// gives it: tempo, key and mode, the verse and chorus chord progressions,
// the grooves of drums, bass and arpeggio, and the sections in order with
// their lengths in bars. The composer (tune_compose.h) writes the notes
// from the plan; the plan holds no notes itself.
#pragma once

#include <array>
#include <vector>

#include "demogen/demogen.h"
#include "demogen/tune_synth.h"

namespace demogen {

constexpr int kStepsPerBar = 16;  // one row per sixteenth note
constexpr int kTicksPerRow = 6;

enum class DrumStyle { kFourFloor, kRock, kBreakbeat, kHalfTime };
enum class BassStyle { kEighths, kOffbeat, kSyncopated, kLong, kSixteenths, kArpeggio };
enum class SectionKind { kIntro, kVerse, kChorus, kBreak, kOutro };

struct Section {
  SectionKind kind;
  int bars;
};

// Scale steps of a mode, semitones above the tonic.
using Mode = std::array<int, 7>;

struct TunePlan {
  int bpm = 120;
  int key = 0;        // tonic pitch class, 0 = C
  Mode mode{};
  std::array<int, 4> verseChords{};   // scale degrees (0 = tonic) of the chord roots
  std::array<int, 4> chorusChords{};
  int barsPerChord = 1;
  DrumStyle drums = DrumStyle::kFourFloor;
  BassStyle bass = BassStyle::kEighths;
  std::vector<int> arpeggio;  // indices into the chord's tones, one per arpeggio note
  int arpeggioStep = 1;       // rows between arpeggio notes
  bool arpeggioInVerse = false;
  bool drumsInIntro = false;
  bool shuffle = false;       // every other sixteenth a third of a beat late
  int melodyDensity = 1;      // 0 sparse .. 2 busy
  int echoDelay = 3;          // rows from a lead note to its echo
  std::vector<Section> sections;
  TuneTimbre timbre;
};

// The plan of tune `index` (0..kTunes-1), the same on every call.
TunePlan planTune(int index);

// Seconds per bar and the song's bars (sections plus the two-bar ending).
double barSeconds(int bpm);
int plannedBars(const TunePlan& plan);

}  // namespace demogen
