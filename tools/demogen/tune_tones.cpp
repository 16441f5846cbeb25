// SPDX-License-Identifier: GPL-2.0-or-later
// Tonal samples by additive synthesis. A sample of `period` frames per
// cycle sounds C-4 when played at C-4 with relative note 12 x log2(period/32):
// 8363 Hz / 32 frames is the tracker's C-4. Every harmonic of every voice
// completes a whole number of cycles in the loop, so the loop is seamless.
#include <algorithm>
#include <cmath>

#include "demogen/tune_synth.h"

namespace demogen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxHarmonics = 64;

// Relative note of a sample whose cycle is `period` frames (a power of two).
int relativeNoteFor(int period) { return static_cast<int>(std::lround(12.0 * std::log2(period / 32.0))); }

// Sine and cosine weights of harmonic h (1-based) for `colour`.
void harmonicWeights(const ToneColour& colour, int h, double* sine, double* cosine) {
  const double soften = 1.0 / std::sqrt(1.0 + std::pow(h / colour.cutoff, 4.0));
  *sine = (colour.saw / h + (h == 1 ? colour.fundamental : 0.0)) * soften;
  *cosine = colour.pulse * std::sin(kPi * h * colour.pulseWidth) / h * soften;
}

// One cycle of `size` entries of the sine.
std::vector<double> sineTable(int size) {
  std::vector<double> table(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) table[i] = std::sin(2.0 * kPi * i / size);
  return table;
}

// Scales to 95% of full 16-bit range.
std::vector<int16_t> toPcm(const std::vector<double>& wave) {
  double peak = 1e-9;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  std::vector<int16_t> pcm(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(wave[i] / peak * 31128.0));
  return pcm;
}

}  // namespace

XmSample loopedTone(const ToneColour& colour, int period, int cycles, const int* detune, int voices, uint32_t seed) {
  const int length = period * cycles;
  const std::vector<double> table = sineTable(length);
  std::vector<double> wave(static_cast<size_t>(length), 0.0);
  Lcg rng(seed);
  for (int v = 0; v < voices; ++v) {
    const int64_t voiceCycles = cycles + detune[v];
    for (int h = 1; h <= kMaxHarmonics && 2 * h * voiceCycles < length; ++h) {
      double sine, cosine;
      harmonicWeights(colour, h, &sine, &cosine);
      // The first voice keeps the written phases (a clean wave shape); the
      // others get random ones, which keeps the chorus from peaking.
      const int64_t offset = v == 0 ? 0 : rng.below(length);
      const int64_t quarter = length / 4;
      const int64_t step = h * voiceCycles;
      for (int64_t j = 0; j < length; ++j) {
        const int64_t at = (step * j + offset) % length;
        wave[j] += sine * table[at] + cosine * table[(at + quarter) % length];
      }
    }
  }
  XmSample s;
  s.data = toPcm(wave);
  s.loop = true;
  s.relativeNote = relativeNoteFor(period);
  return s;
}

XmSample pluckedTone(const ToneColour& colour, int period, double brightSeconds) {
  const double rate = 8363.0 * period / 32.0;
  const int attack = static_cast<int>(brightSeconds * rate);
  const int length = attack + period;
  const std::vector<double> table = sineTable(period);
  ToneColour bright = colour;
  bright.cutoff = colour.cutoff * 4.0;
  const double settled = std::exp(-5.0);
  std::vector<double> wave(static_cast<size_t>(length), 0.0);
  for (int h = 1; h <= kMaxHarmonics && 2 * h < period; ++h) {
    double sine, cosine, brightSine, brightCosine;
    harmonicWeights(colour, h, &sine, &cosine);
    harmonicWeights(bright, h, &brightSine, &brightCosine);
    for (int j = 0; j < length; ++j) {
      // From the bright spectrum to the plain one, reached exactly where the loop starts.
      const double t = std::min(1.0, static_cast<double>(j) / attack);
      const double w = (std::exp(-5.0 * t) - settled) / (1.0 - settled);
      const int at = (h * j) % period;
      wave[j] += (sine + w * (brightSine - sine)) * table[at] +
                 (cosine + w * (brightCosine - cosine)) * table[(at + period / 4) % period];
    }
  }
  XmSample s;
  s.data = toPcm(wave);
  s.loop = true;
  s.loopStart = attack;
  s.relativeNote = relativeNoteFor(period);
  return s;
}

}  // namespace demogen
