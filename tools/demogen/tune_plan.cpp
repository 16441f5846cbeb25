// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing a tune's plan. Each title has a character (a tempo range, a
// mode, a groove, a length); the seed picks the rest within it, so the
// eleven tunes differ in tempo, key, harmony, groove, sound and length.
#include "demogen/tune_plan.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace demogen {
namespace {

constexpr Mode kAeolian = {0, 2, 3, 5, 7, 8, 10};
constexpr Mode kDorian = {0, 2, 3, 5, 7, 9, 10};
constexpr Mode kIonian = {0, 2, 4, 5, 7, 9, 11};
constexpr Mode kMixolydian = {0, 2, 4, 5, 7, 9, 10};
constexpr Mode kPhrygian = {0, 1, 3, 5, 7, 8, 10};
constexpr Mode kLydian = {0, 2, 4, 6, 7, 9, 11};

using Progression = std::array<int, 4>;

// Progressions per mode, as chord-root degrees; none stands on the mode's
// diminished triad.
struct ModeHarmony {
  const Mode* mode;
  std::vector<Progression> progressions;
};

const ModeHarmony& harmonyOf(const Mode& mode) {
  static const ModeHarmony kHarmonies[] = {
      {&kAeolian, {{0, 5, 2, 6}, {0, 3, 6, 2}, {0, 6, 5, 6}, {0, 5, 3, 4}, {5, 6, 0, 0}, {0, 3, 0, 4}, {3, 5, 6, 0}}},
      {&kDorian, {{0, 3, 0, 3}, {0, 6, 3, 0}, {0, 2, 3, 6}, {0, 1, 2, 3}, {3, 6, 0, 0}}},
      {&kIonian, {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 3, 4, 3}, {0, 5, 3, 4}, {0, 2, 3, 4}, {3, 4, 2, 5}, {0, 5, 1, 4}}},
      {&kMixolydian, {{0, 6, 3, 0}, {0, 3, 6, 3}, {0, 4, 6, 3}, {0, 6, 5, 4}, {3, 6, 0, 0}}},
      {&kPhrygian, {{0, 1, 0, 6}, {0, 1, 2, 1}, {0, 5, 1, 0}, {0, 3, 1, 0}}},
      {&kLydian, {{0, 1, 0, 1}, {0, 1, 5, 4}, {0, 1, 2, 5}}},
  };
  // Modes are compared by their steps, not by address, because the caller passes the plan's own
  // copy. A mode that is not in the table falls back to the Aeolian set.
  for (const ModeHarmony& h : kHarmonies)
    if (*h.mode == mode) return h;
  return kHarmonies[0];
}

// What a title asks for.
struct Character {
  int bpmLow, bpmHigh;
  // Modes and basses come in pairs because planTune picks one of the two with a draw of 0 or 1.
  const Mode* modes[2];
  DrumStyle drums;
  BassStyle basses[2];
  double seconds;  // aimed length
  bool arpeggioInVerse;
  bool shuffle;
  int density;
};

// Indexed by tune number. The seed and the key also come from that number, so a row moved to
// another place gets different draws and another tonic.
const Character kCharacters[kTunes] = {
    {126, 132, {&kAeolian, &kDorian}, DrumStyle::kFourFloor, {BassStyle::kOffbeat, BassStyle::kEighths}, 150, true, false, 2},
    {100, 106, {&kDorian, &kIonian}, DrumStyle::kBreakbeat, {BassStyle::kSyncopated, BassStyle::kLong}, 136, true, false, 1},
    {84, 90, {&kAeolian, &kLydian}, DrumStyle::kHalfTime, {BassStyle::kLong, BassStyle::kArpeggio}, 141, false, false, 0},
    {136, 142, {&kPhrygian, &kAeolian}, DrumStyle::kFourFloor, {BassStyle::kSixteenths, BassStyle::kOffbeat}, 108, true, false, 2},
    {90, 96, {&kDorian, &kAeolian}, DrumStyle::kRock, {BassStyle::kSyncopated, BassStyle::kArpeggio}, 160, false, true, 1},
    {110, 116, {&kMixolydian, &kIonian}, DrumStyle::kRock, {BassStyle::kEighths, BassStyle::kSyncopated}, 98, false, false, 1},
    {94, 100, {&kIonian, &kLydian}, DrumStyle::kBreakbeat, {BassStyle::kArpeggio, BassStyle::kLong}, 131, true, true, 1},
    {118, 122, {&kPhrygian, &kAeolian}, DrumStyle::kRock, {BassStyle::kSixteenths, BassStyle::kEighths}, 146, false, false, 2},
    {74, 80, {&kDorian, &kAeolian}, DrumStyle::kHalfTime, {BassStyle::kLong, BassStyle::kArpeggio}, 158, true, false, 0},
    {116, 120, {&kAeolian, &kDorian}, DrumStyle::kBreakbeat, {BassStyle::kOffbeat, BassStyle::kSyncopated}, 112, true, false, 1},
    {124, 128, {&kIonian, &kMixolydian}, DrumStyle::kFourFloor, {BassStyle::kEighths, BassStyle::kOffbeat}, 166, true, false, 2},
};

// Middle sections for a count of eight-bar sections: verses and choruses
// alternate, a break comes past the middle and the tune ends on choruses.
std::vector<SectionKind> middleSections(int count) {
  using K = SectionKind;
  // Entry i holds i + 3 sections, so a count finds its order by subtraction alone. A longer order
  // belongs at the end and raises kMost with it.
  static const std::vector<K> kOrders[] = {
      {K::kVerse, K::kChorus, K::kChorus},
      {K::kVerse, K::kChorus, K::kBreak, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kBreak, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kChorus, K::kBreak, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kChorus, K::kBreak, K::kChorus, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kChorus, K::kBreak, K::kVerse, K::kChorus, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kChorus, K::kBreak, K::kChorus, K::kVerse, K::kChorus, K::kChorus},
      {K::kVerse, K::kChorus, K::kVerse, K::kChorus, K::kBreak, K::kVerse, K::kChorus, K::kBreak, K::kChorus,
       K::kChorus},
  };
  // A count outside 3..10 takes the nearest order, so the tune then misses its aimed length
  // instead of indexing past the table.
  constexpr int kFewest = 3, kMost = 10;
  return kOrders[std::clamp(count, kFewest, kMost) - kFewest];
}

std::vector<Section> chooseSections(const Character& c, int bpm, Lcg& rng) {
  const int intro = rng.below(2) == 0 ? 4 : 8;
  const int outro = 4;
  const double bars = c.seconds / barSeconds(bpm);
  // The 2 is the ending that plannedBars also counts, so the two must change together. At 128 bpm
  // a bar lasts 1.875 s, so 150 s is 80 bars; with an intro of 8, (80 - 8 - 4 - 2) / 8 = 8.25
  // rounds to 8 sections, giving 78 bars or about 146 s. Unless the count is clamped, rounding
  // costs at most four bars either way.
  const int middle = static_cast<int>(std::lround((bars - intro - outro - 2) / 8.0));
  std::vector<Section> sections{{SectionKind::kIntro, intro}};
  for (SectionKind kind : middleSections(middle)) sections.push_back({kind, 8});
  sections.push_back({SectionKind::kOutro, outro});
  return sections;
}

// Arpeggio figures over the chord's tones (0..5: three tones, two octaves).
std::vector<int> chooseArpeggio(Lcg& rng) {
  static const std::vector<int> kFigures[] = {
      {0, 1, 2, 3}, {0, 1, 2, 3, 4, 3, 2, 1}, {0, 2, 1, 3}, {3, 2, 1, 0}, {0, 2, 4, 2}, {0, 3, 1, 4, 2, 5, 1, 3},
  };
  // The bound must match the number of figures above.
  return kFigures[rng.below(6)];
}

// Each tune's key: the twelve shuffled once, one per tune, so no two tunes
// share a tonic.
int keyOf(int index) {
  std::array<int, 12> keys;
  for (int k = 0; k < 12; ++k) keys[k] = k;
  // A fixed seed, separate from the tune's own generator, rebuilds the same permutation on each
  // call. That is what keeps the keys distinct across tunes; seeding by index would let two of
  // them collide.
  Lcg rng(0x4E7C0DEu);
  for (int k = 11; k > 0; --k) std::swap(keys[k], keys[rng.below(k + 1)]);
  return keys[index];
}

}  // namespace

// A tracker tick lasts 2.5 / bpm seconds, so a bar of 96 ticks takes 2 s at 120 bpm.
double barSeconds(int bpm) { return kStepsPerBar * kTicksPerRow * 2.5 / bpm; }

int plannedBars(const TunePlan& plan) {
  int bars = 2;  // the ending
  for (const Section& s : plan.sections) bars += s.bars;
  return bars;
}

TunePlan planTune(int index) {
  const Character& c = kCharacters[index];
  // All the choices below except the key draw from this one stream, so their order is part of the
  // result: adding, removing or moving a draw changes everything chosen after it.
  Lcg rng(0x7E5A11u + 7919u * static_cast<uint32_t>(index));
  TunePlan plan;
  // The + 1 lets bpmHigh itself be drawn.
  plan.bpm = c.bpmLow + rng.below(c.bpmHigh - c.bpmLow + 1);
  plan.key = keyOf(index);
  plan.mode = *c.modes[rng.below(2)];
  const std::vector<Progression>& progressions = harmonyOf(plan.mode).progressions;
  const int verse = rng.below(static_cast<int>(progressions.size()));
  // Steps 1 to size - 1 places on from the verse, wrapping round, so the chorus never gets the
  // same entry. With 5 progressions, verse 3 and a draw of 2, (3 + 1 + 2) % 5 gives 1. Each mode
  // needs at least two progressions for this.
  const int chorus = (verse + 1 + rng.below(static_cast<int>(progressions.size()) - 1)) % progressions.size();
  plan.verseChords = progressions[verse];
  plan.chorusChords = progressions[chorus];
  // Slow tunes change chord every bar, and no draw is taken for them.
  plan.barsPerChord = plan.bpm < 100 ? 1 : 1 + rng.below(2);
  plan.drums = c.drums;
  plan.bass = c.basses[rng.below(2)];
  plan.arpeggio = chooseArpeggio(rng);
  plan.arpeggioStep = c.density == 2 ? 1 : 2;
  plan.arpeggioInVerse = c.arpeggioInVerse;
  plan.drumsInIntro = rng.below(2) == 0;
  plan.shuffle = c.shuffle;
  plan.melodyDensity = c.density;
  // Fewer rows at slow tempos keep the echo's lag in a similar range: 3 rows at 100 bpm are 0.45
  // s, 2 rows at 96 bpm about 0.31 s.
  plan.echoDelay = plan.bpm >= 100 ? 3 : 2;
  // Needs the tempo chosen above, since the section count depends on the bar's duration.
  plan.sections = chooseSections(c, plan.bpm, rng);
  plan.timbre = chooseTimbre(rng);
  return plan;
}

}  // namespace demogen
