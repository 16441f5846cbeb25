// SPDX-License-Identifier: GPL-2.0-or-later
// The accompanying parts, one bar at a time: drums from the groove's step
// strings, the bass from its rhythm string on the chord, the pad's voice
// leading and the plucked arpeggio.
#include <cstdlib>

#include "demogen/tune_score.h"

namespace demogen {
namespace {

// Groove strings, one character per row of the bar. Kick and snare:
// 'x' full, 'g' a ghost note. Hats: 'x' closed and loud, 'o' closed and
// soft, 'O' open.
struct Groove {
  const char* kick[2];  // alternate bars
  const char* snare;
  const char* hats[2];  // plain, busy
};

const Groove& grooveOf(DrumStyle style) {
  static const Groove kGrooves[] = {
      {{"x...x...x...x...", "x...x...x...x..x"}, "....x.......x...", {"x.O.x.O.x.O.x.O.", "xoOoxoOoxoOoxoOo"}},
      {{"x.....x.x.......", "x.....x.x.x....."}, "....x.......x...", {"x.x.x.x.x.x.x.x.", "xoxoxoxoxoxoxoxO"}},
      {{"x.x.......x.....", "x.........xx...."}, "....x..g.g..x..g", {"x.x.x.x.x.x.x.x.", "xoxoxoxOxoxoxoxo"}},
      {{"x.........x.....", "x......x..x....."}, "........x.......", {"x.x.x.x.x.x.x.x.", "x.xox.x.x.xox.xO"}},
  };
  return kGrooves[static_cast<int>(style)];
}

constexpr int kFillStart = 8;  // fills take the bar's second half

void writeFill(Score& score, const Bar& bar, FillKind fill) {
  if (fill == FillKind::kSnareRoll) {
    static const char kRoll[] = "x.x.xxxx";
    for (int s = 0; s < 8; ++s)
      if (kRoll[s] == 'x') score.note(bar.row + kFillStart + s, kChSnare, kXmNoteC4, kSnare, 30 + 4 * s);
    return;
  }
  // Toms: the kick played higher, falling.
  static const int kTomNotes[] = {kXmNoteC4 + 19, kXmNoteC4 + 15, kXmNoteC4 + 12, kXmNoteC4 + 7};
  for (int i = 0; i < 4; ++i) score.note(bar.row + kFillStart + 2 * i, kChKick, kTomNotes[i], kKick, 52);
}

}  // namespace

void writeDrums(Score& score, const TunePlan& plan, const Bar& bar, const DrumBar& parts) {
  const Groove& g = grooveOf(plan.drums);
  const int end = bar.fill ? kFillStart : kStepsPerBar;
  for (int s = 0; s < kStepsPerBar; ++s) {
    const int row = bar.row + s;
    if (parts.kick && s < end && g.kick[bar.index % 2][s] == 'x') score.note(row, kChKick, kXmNoteC4, kKick, 60);
    const char sn = g.snare[s];
    if (parts.snare && s < end && sn != '.') score.note(row, kChSnare, kXmNoteC4, kSnare, sn == 'x' ? 48 : 14);
    const char h = g.hats[parts.busy ? 1 : 0][s];
    if (!parts.hats || h == '.') continue;
    if (h == 'O')
      score.note(row, kChOpenHat, kXmNoteC4, kOpenHat, 16);
    else
      score.note(row, kChHat, kXmNoteC4, kHat, h == 'x' ? 20 : 10);
  }
  if (bar.fill) writeFill(score, bar, parts.fill);
}

void writeBass(Score& score, const TunePlan& plan, const Harmony& harmony, const Bar& bar, int volume) {
  // 'R' root, 'O' octave, 'F' fifth, 'T' third, 'A' a half step under the
  // next chord's root, '.' release; other rows hold.
  static const char* const kRhythms[] = {
      "R-R-R-R-R-R-R-O-",  // eighths
      "--R-.-R-.-R-.-R-",  // offbeat
      "R--R--O-R-.F-R-A",  // syncopated
      "R-------F-----.A",  // long
      "RRORRRORRRFRRROA",  // sixteenths
      "R---T---F---O---",  // arpeggio
  };
  const char* rhythm = kRhythms[static_cast<int>(plan.bass)];
  // The root between B-1 and B-2, the tune's bass register.
  const auto fold = [](int n) {
    while (n > 36) n -= 12;
    while (n < 24) n += 12;
    return n;
  };
  const int root = fold(harmony.note(bar.root, 2));
  const int next = fold(harmony.note(bar.nextRoot, 2));
  for (int s = 0; s < kStepsPerBar; ++s) {
    const int row = bar.row + s;
    const int accent = s % 4 == 0 ? 4 : 0;
    int note = 0;
    switch (rhythm[s]) {
      case 'R': note = root; break;
      case 'O': note = root + 12; break;
      case 'F': note = root + 7; break;
      case 'T': note = root + harmony.semitone(bar.root + 2) - harmony.semitone(bar.root); break;
      case 'A': note = next - 1; break;
      case '.': score.keyOff(row, kChBass); break;
      default: break;
    }
    if (note != 0) score.note(row, kChBass, note, kBass, volume + accent);
  }
}

void writeArpeggio(Score& score, const TunePlan& plan, const Harmony& harmony, const Bar& bar, int volume) {
  const int root = Harmony::nearRoot(bar.root);
  const int figureLength = static_cast<int>(plan.arpeggio.size());
  int count = bar.index * (kStepsPerBar / plan.arpeggioStep);
  for (int s = 0; s < kStepsPerBar; s += plan.arpeggioStep, ++count) {
    const int tone = plan.arpeggio[count % figureLength];
    const int degree = root + 2 * (tone % 3) + 7 * (tone / 3);
    score.note(bar.row + s, kChPluck, harmony.note(degree, 4), kPluck, s % 4 == 0 ? volume + 4 : volume);
  }
}

void PadVoices::play(Score& score, const Harmony& harmony, int row, int root, int volume) {
  static const int kVoicePanning[3] = {80, 128, 176};  // low voice left, high voice right
  constexpr int kLowest = 50, kHighest = 76, kCentre = 62;
  const int triad[3] = {harmony.semitone(root) % 12, harmony.semitone(root + 2) % 12, harmony.semitone(root + 4) % 12};
  std::array<int, 3> best{};
  int bestCost = 1 << 30;
  // Every close voicing: each chord tone at the bottom, in each octave that fits.
  for (int bottom = 0; bottom < 3; ++bottom)
    for (int octave = 3; octave <= 6; ++octave) {
      std::array<int, 3> v{};
      int previous = 1 + 12 * octave + (triad[bottom] + 12) % 12 - 1;
      for (int i = 0; i < 3; ++i) {
        int n = 1 + 12 * octave + (triad[(bottom + i) % 3] + 12) % 12;
        while (n <= previous) n += 12;
        v[i] = previous = n;
      }
      if (v[0] < kLowest || v[2] > kHighest) continue;
      int cost = 0;
      for (int i = 0; i < 3; ++i) cost += sounding_ ? std::abs(v[i] - notes_[i]) : std::abs(v[i] - kCentre);
      if (cost < bestCost) bestCost = cost, best = v;
    }
  for (int i = 0; i < 3; ++i)
    if (!sounding_ || best[i] != notes_[i]) {
      score.note(row, kChPad + i, best[i], kPad, volume);
      score.effect(row, kChPad + i, kXmEffectPanning, kVoicePanning[i]);
    }
  notes_ = best;
  sounding_ = true;
}

void PadVoices::release(Score& score, int row) {
  if (!sounding_) return;
  for (int i = 0; i < 3; ++i) score.keyOff(row, kChPad + i);
  sounding_ = false;
}

}  // namespace demogen
