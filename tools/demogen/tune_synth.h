// SPDX-License-Identifier: GPL-2.0-or-later
// The tunes' instruments, synthesized in code and stored as XM samples.
// Drums come from swept sines, filtered noise and square-wave clusters
// under exponential decays; tonal instruments from additive synthesis of a
// harmonic spectrum, looped so that every voice completes whole cycles in
// the loop (the loop never clicks and stays in tune). Each tune picks its
// own timbre values from its seed; the shapes over time that outlast the
// sample are the XM volume envelopes, timed in ticks of the tune's tempo.
#pragma once

#include "demogen/demogen.h"
#include "demogen/xm_module.h"

namespace demogen {

// A harmonic spectrum: a mix of sawtooth and pulse, softened above
// `cutoff` (in harmonics).
struct ToneColour {
  double saw = 1.0;         // weight of the sawtooth (1/h)
  double pulse = 0.0;       // weight of the pulse wave
  double pulseWidth = 0.5;  // 0..0.5; 0.5 is a square (odd harmonics only)
  double cutoff = 8.0;      // harmonic where the rolloff starts
  double fundamental = 0.0; // extra weight on the first harmonic (a sub layer)
};

struct DrumTimbre {
  double kickStartHz = 160, kickEndHz = 48, kickSweep = 0.03, kickDecay = 0.25;  // seconds
  double snareToneHz = 190, snareNoiseDecay = 0.09, snareBrightness = 0.5;       // 0..1
  bool clap = false;  // a clap instead of the snare
  double hatDecay = 0.035, openHatDecay = 0.18, crashDecay = 0.6;
};

struct TuneTimbre {
  DrumTimbre drums;
  ToneColour bass, pad, lead, pluck;
  double padDetune = 1.0;    // extra cycles per loop of the outer pad voices: 1 in the loop's 100 is 17 cents
  double padAttack = 0.6;    // seconds
  double padRelease = 0.8;   // seconds after key off
  double bassDecay = 0.3;    // seconds to the bass's sustain level
  double leadVibrato = 4;    // automatic vibrato depth 0..15
  double pluckDecay = 0.5;   // seconds
};

// The ten instruments every tune carries, in this order (instrument
// numbers 1..10 in the cells). The echo is the lead, softer and placed
// across the stereo field.
enum TuneInstrument { kKick = 1, kSnare, kHat, kOpenHat, kCrash, kBass, kPad, kLead, kPluck, kEcho, kInstrumentCount = kEcho };

// A timbre chosen from `rng`.
TuneTimbre chooseTimbre(Lcg& rng);

// The instruments of one tune; `ticksPerSecond` (bpm x 0.4) times the envelopes.
std::vector<XmInstrument> makeInstruments(const TuneTimbre& timbre, double ticksPerSecond, uint32_t noiseSeed);

// Parts of the above, for the tests and for each other.
std::vector<XmInstrument> makeDrums(const DrumTimbre& drums, double ticksPerSecond, uint32_t noiseSeed);
// A looped tone: `voices` detuned copies of `colour`, whole cycles in a loop of
// `period` x `cycles` frames; its C-4 sounds one period per 1/261 s.
XmSample loopedTone(const ToneColour& colour, int period, int cycles, const int* detune, int voices, uint32_t seed);
// A plucked tone: bright at the start, its upper harmonics dying away
// within `brightSeconds`, then a one-period loop.
XmSample pluckedTone(const ToneColour& colour, int period, double brightSeconds);

}  // namespace demogen
