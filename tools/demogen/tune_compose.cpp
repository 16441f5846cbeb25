// SPDX-License-Identifier: GPL-2.0-or-later
// Writing a tune from its plan. Every section is walked bar by bar; the
// section's kind says which parts play (the intro builds up, verses carry
// the groove, choruses add the lead and busier hats, the break thins out
// to pad and melody, the outro winds down), then a two-bar ending strikes
// the tonic chord, releases it and fades the global volume, and the song
// ends with the order list. The long score is cut into 64-row patterns;
// repeated ones are stored once.
#include "demogen/tune_compose.h"

#include <algorithm>
#include <cstdio>

#include "demogen/tune_score.h"

namespace demogen {
namespace {

constexpr int kPatternRows = 64;
constexpr int kEndingRows = 2 * kStepsPerBar;
constexpr int kSwingTicks = 2;  // of six: a sixteenth two-thirds into its eighth

struct Layers {
  bool kick = false, snare = false, hats = false, busyHats = false;
  bool bass = false, pad = false, arpeggio = false;
};

class Composer {
 public:
  explicit Composer(int index)
      : plan_(planTune(index)),
        harmony_(plan_),
        score_(plannedBars(plan_) * kStepsPerBar),
        rng_(0xC0FFEEu + 104729u * static_cast<uint32_t>(index)) {}

  Score compose() {
    const std::vector<int> chorusRoots = rootsFor(SectionKind::kChorus, 8);
    const std::vector<int> verseRoots = rootsFor(SectionKind::kVerse, 8);
    chorusMelody_ = composeMelody(chorusRoots, plan_.melodyDensity, rng_);
    breakMelody_ = composeMelody(verseRoots, plan_.melodyDensity - 1, rng_);
    int row = 0;
    for (size_t i = 0; i < plan_.sections.size(); ++i) {
      const Section* next = i + 1 < plan_.sections.size() ? &plan_.sections[i + 1] : nullptr;
      writeSection(plan_.sections[i], next, row);
      row += plan_.sections[i].bars * kStepsPerBar;
    }
    writeEnding(row);
    if (plan_.shuffle) swing();
    return std::move(score_);
  }

  const TunePlan& plan() const { return plan_; }

 private:
  int rootAt(SectionKind kind, int bar) const {
    const auto& chords = kind == SectionKind::kChorus ? plan_.chorusChords : plan_.verseChords;
    return chords[(bar / plan_.barsPerChord) % 4];
  }

  std::vector<int> rootsFor(SectionKind kind, int bars) const {
    std::vector<int> roots;
    for (int b = 0; b < bars; ++b) roots.push_back(rootAt(kind, b));
    return roots;
  }

  Layers layersFor(const Section& s, int bar) const {
    Layers l;
    const bool secondHalf = bar >= s.bars / 2;
    switch (s.kind) {
      case SectionKind::kIntro:
        l.pad = true;
        l.hats = plan_.drumsInIntro && secondHalf;
        l.arpeggio = plan_.arpeggioInVerse && (secondHalf || s.bars == 4);
        break;
      case SectionKind::kVerse:
        l.kick = l.snare = l.hats = l.bass = l.pad = true;
        l.arpeggio = plan_.arpeggioInVerse;
        break;
      case SectionKind::kChorus:
        l.kick = l.snare = l.hats = l.busyHats = l.bass = l.pad = l.arpeggio = true;
        break;
      case SectionKind::kBreak:
        l.pad = true;
        l.arpeggio = !plan_.arpeggioInVerse;
        l.hats = l.bass = secondHalf;
        break;
      case SectionKind::kOutro:
        l.pad = l.bass = l.hats = l.arpeggio = true;
        l.kick = bar < 2;
        break;
    }
    return l;
  }

  bool fillBefore(const Section& s, const Section* next) const {
    if (next == nullptr || (next->kind != SectionKind::kVerse && next->kind != SectionKind::kChorus)) return false;
    return s.kind != SectionKind::kIntro || plan_.drumsInIntro;
  }

  void writeSection(const Section& s, const Section* next, int row) {
    const bool fill = fillBefore(s, next);
    const FillKind fillKind = rng_.below(2) == 0 ? FillKind::kSnareRoll : FillKind::kToms;
    const int sectionRows = s.bars * kStepsPerBar;
    if (s.kind == SectionKind::kChorus) writeMelody(score_, harmony_, chorusMelody_, row, sectionRows, 50, plan_.echoDelay);
    if (s.kind == SectionKind::kBreak) writeMelody(score_, harmony_, breakMelody_, row, sectionRows, 42, plan_.echoDelay);
    if (s.kind == SectionKind::kVerse || s.kind == SectionKind::kChorus) score_.note(row, kChCrash, kXmNoteC4, kCrash, 40);
    for (int b = 0; b < s.bars; ++b) {
      const int nextRoot = b + 1 < s.bars ? rootAt(s.kind, b + 1) : (next ? rootAt(next->kind, 0) : 0);
      const Bar bar{row + b * kStepsPerBar, b, rootAt(s.kind, b), nextRoot, s.kind, fill && b + 1 == s.bars};
      writeBar(bar, layersFor(s, b), fillKind);
    }
  }

  void writeBar(const Bar& bar, const Layers& l, FillKind fillKind) {
    const bool chorus = bar.kind == SectionKind::kChorus;
    writeDrums(score_, plan_, bar, DrumBar{l.kick, l.snare, l.hats, l.busyHats, fillKind});
    if (l.bass)
      writeBass(score_, plan_, harmony_, bar, 40);
    else if (bassOn_)
      score_.keyOff(bar.row, kChBass);
    bassOn_ = l.bass;
    if (l.pad)
      pad_.play(score_, harmony_, bar.row, bar.root, chorus ? 22 : 20);
    else
      pad_.release(score_, bar.row);
    if (l.arpeggio) writeArpeggio(score_, plan_, harmony_, bar, chorus ? 18 : 15);
  }

  // The tonic struck once, released after a bar, faded out over the rest.
  void writeEnding(int row) {
    score_.note(row, kChKick, kXmNoteC4, kKick, 60);
    score_.note(row, kChCrash, kXmNoteC4, kCrash, 44);
    int bass = harmony_.note(0, 2);
    while (bass > 36) bass -= 12;
    while (bass < 24) bass += 12;
    score_.note(row, kChBass, bass, kBass, 46);
    pad_.release(score_, row);  // struck again even when the outro ends on the tonic
    pad_.play(score_, harmony_, row, 0, 26);
    score_.note(row, kChLead, harmony_.note(0, 5), kLead, 42);
    score_.note(row, kChPluck, harmony_.note(0, 4), kPluck, 20);
    const int release = row + kStepsPerBar;
    score_.keyOff(release, kChBass);
    score_.keyOff(release, kChLead);
    pad_.release(score_, release);
    constexpr int kFadeRows = 12;
    for (int r = kEndingRows - kFadeRows; r < kEndingRows; ++r) score_.effect(row + r, kChKick, kXmEffectGlobalSlide, 0x02);
  }

  // Shuffle: the off-beat sixteenths start a little late.
  void swing() {
    for (int row = 1; row < score_.rows(); row += 2)
      for (int ch = 0; ch < kScoreChannels; ++ch) {
        XmCell& c = score_.at(row, ch);
        if (c.note != 0 && c.note != kXmKeyOff && c.effect == 0 && c.param == 0) {
          c.effect = kXmEffectExtended;
          c.param = kXmNoteDelay | kSwingTicks;
        }
      }
  }

  TunePlan plan_;
  Harmony harmony_;
  Score score_;
  Lcg rng_;
  Melody chorusMelody_, breakMelody_;
  PadVoices pad_;
  bool bassOn_ = false;
};

// Cuts the score into patterns, keeping one copy of each distinct pattern.
void addPatterns(XmModule* module, const Score& score) {
  for (int first = 0; first < score.rows(); first += kPatternRows) {
    XmPattern p = score.pattern(first, std::min(kPatternRows, score.rows() - first));
    size_t found = 0;
    while (found < module->patterns.size() && !(module->patterns[found] == p)) ++found;
    if (found == module->patterns.size()) module->patterns.push_back(std::move(p));
    module->orders.push_back(static_cast<uint8_t>(found));
  }
}

}  // namespace

XmModule composeTune(int index) {
  Composer composer(index);
  const Score score = composer.compose();
  const TunePlan& plan = composer.plan();
  XmModule module;
  module.name = tuneTitle(index);
  module.channels = kScoreChannels;
  module.speed = kTicksPerRow;
  module.bpm = plan.bpm;
  addPatterns(&module, score);
  module.instruments = makeInstruments(plan.timbre, plan.bpm * 0.4, 0x5A3D1u + 31u * static_cast<uint32_t>(index));
  return module;
}

std::string tunePath(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "msx/TUNE%02d.XM", index);
  return name;
}

}  // namespace demogen
