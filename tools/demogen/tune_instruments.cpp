// SPDX-License-Identifier: GPL-2.0-or-later
// A tune's instrument set: the timbre drawn from its seed, the samples
// made from it and the envelopes that shape each note over time.
#include <algorithm>
#include <cmath>

#include "demogen/tune_synth.h"

namespace demogen {
namespace {

constexpr int kPadPeriod = 64, kPadCycles = 100;  // a 0.38 s loop at 16726 Hz
constexpr int kBassPeriod = 128;                  // room for harmonics two octaves down
constexpr int kLeadPeriod = 64;
constexpr int kPluckPeriod = 64;

ToneColour chooseColour(Lcg& rng, double cutoffLo, double cutoffHi) {
  ToneColour c;
  c.saw = rng.range(0.0f, 1.0f);
  c.pulse = 1.0 - c.saw;
  c.pulseWidth = rng.range(0.2f, 0.5f);
  c.cutoff = rng.range(static_cast<float>(cutoffLo), static_cast<float>(cutoffHi));
  return c;
}

// Envelope ticks for `seconds`, never more than the 16-bit field holds.
uint16_t ticks(double seconds, double ticksPerSecond) {
  return static_cast<uint16_t>(std::lround(std::min(seconds * ticksPerSecond, 60000.0)));
}

// Fadeout per tick that brings a released note to silence in `seconds`.
int fadeoutFor(double seconds, double ticksPerSecond) {
  const double perTick = 32768.0 / std::max(1.0, seconds * ticksPerSecond);
  return static_cast<int>(std::clamp(perTick, 1.0, 4095.0));
}

XmInstrument bass(const TuneTimbre& t, double tps) {
  XmInstrument ins;
  ins.name = "bass";
  const int detune[] = {0};
  ins.sample = loopedTone(t.bass, kBassPeriod, 1, detune, 1, 0);
  ins.volumeEnvelope.points = {{0, 64}, {ticks(t.bassDecay, tps), 40}, {ticks(t.bassDecay * 4, tps), 30}};
  ins.volumeEnvelope.sustain = 2;
  ins.fadeout = fadeoutFor(0.08, tps);
  return ins;
}

XmInstrument pad(const TuneTimbre& t, double tps, uint32_t seed) {
  XmInstrument ins;
  ins.name = "pad";
  const int spread = static_cast<int>(std::lround(t.padDetune));
  const int detune[] = {0, -spread, spread};
  ins.sample = loopedTone(t.pad, kPadPeriod, kPadCycles, detune, 3, seed);
  const uint16_t attack = std::max<uint16_t>(1, ticks(t.padAttack, tps));
  ins.volumeEnvelope.points = {{0, 0}, {attack, 64}, {static_cast<uint16_t>(attack + ticks(2.0, tps)), 46}};
  ins.volumeEnvelope.sustain = 2;
  ins.fadeout = fadeoutFor(t.padRelease, tps);
  return ins;
}

XmInstrument lead(const TuneTimbre& t, double tps) {
  XmInstrument ins;
  ins.name = "lead";
  const int detune[] = {0};
  ins.sample = loopedTone(t.lead, kLeadPeriod, 1, detune, 1, 0);
  ins.volumeEnvelope.points = {{0, 0}, {2, 64}, {ticks(0.4, tps), 50}};
  ins.volumeEnvelope.sustain = 2;
  ins.fadeout = fadeoutFor(0.18, tps);
  // A vibrato that sets in after a quarter second, at about 5 Hz (the
  // vibrato position runs 256 steps a cycle).
  ins.vibratoDepth = static_cast<int>(t.leadVibrato);
  ins.vibratoRate = static_cast<int>(std::clamp(5.0 * 256.0 / tps, 1.0, 63.0));
  ins.vibratoSweep = ticks(0.25, tps);
  return ins;
}

XmInstrument pluck(const TuneTimbre& t, double tps) {
  XmInstrument ins;
  ins.name = "pluck";
  ins.sample = pluckedTone(t.pluck, kPluckPeriod, 0.15);
  const double d = t.pluckDecay;
  ins.volumeEnvelope.points = {{0, 64}, {ticks(d * 0.25, tps), 34}, {ticks(d, tps), 10}, {ticks(d * 2.0, tps), 0}};
  ins.fadeout = fadeoutFor(0.1, tps);
  return ins;
}

// Where each instrument sits, left (0) to right (255); the pad's voices
// are spread by the composer, note by note.
void placeInStereo(std::vector<XmInstrument>* set) {
  static const int kPanning[kInstrumentCount] = {128, 128, 152, 104, 156, 128, 128, 112, 146, 168};
  for (int i = 0; i < kInstrumentCount; ++i) (*set)[i].sample.panning = kPanning[i];
}

}  // namespace

TuneTimbre chooseTimbre(Lcg& rng) {
  TuneTimbre t;
  DrumTimbre& d = t.drums;
  d.kickStartHz = rng.range(120, 200);
  d.kickEndHz = rng.range(42, 58);
  d.kickSweep = rng.range(0.02f, 0.05f);
  d.kickDecay = rng.range(0.15f, 0.3f);
  d.snareToneHz = rng.range(160, 240);
  d.snareNoiseDecay = rng.range(0.06f, 0.14f);
  d.snareBrightness = rng.unit();
  d.clap = rng.below(3) == 0;
  d.hatDecay = rng.range(0.02f, 0.05f);
  d.openHatDecay = rng.range(0.1f, 0.2f);
  d.crashDecay = rng.range(0.6f, 1.2f);
  t.bass = chooseColour(rng, 3, 10);
  t.bass.fundamental = rng.range(0.3f, 1.0f);
  t.pad = chooseColour(rng, 4, 14);
  t.lead = chooseColour(rng, 4, 12);
  t.pluck = chooseColour(rng, 6, 16);
  t.padDetune = rng.range(1.0f, 2.5f);
  t.padAttack = rng.range(0.3f, 1.0f);
  t.padRelease = rng.range(0.5f, 1.2f);
  t.bassDecay = rng.range(0.15f, 0.5f);
  t.leadVibrato = rng.range(2.0f, 6.0f);
  t.pluckDecay = rng.range(0.3f, 0.8f);
  return t;
}

std::vector<XmInstrument> makeInstruments(const TuneTimbre& timbre, double ticksPerSecond, uint32_t noiseSeed) {
  std::vector<XmInstrument> set = makeDrums(timbre.drums, ticksPerSecond, noiseSeed);
  set.push_back(bass(timbre, ticksPerSecond));
  set.push_back(pad(timbre, ticksPerSecond, noiseSeed ^ 0x9e3779b9u));
  set.push_back(lead(timbre, ticksPerSecond));
  set.push_back(pluck(timbre, ticksPerSecond));
  XmInstrument echo = set[kLead - 1];
  echo.name = "lead echo";
  set.push_back(std::move(echo));
  placeInStereo(&set);
  return set;
}

}  // namespace demogen
