// SPDX-License-Identifier: GPL-2.0-or-later
// Drum samples. The kick is a sine whose pitch falls fast, the snare a
// short tone under high-passed noise (or a clap of noise bursts), the hats
// a cluster of square waves and noise above 6 kHz, the crash a bright
// noise attack and a looped noise body that its volume envelope fades.
// Noise samples are stored 8-bit: noise hides the coarser steps.
#include <algorithm>
#include <cmath>

#include "demogen/tune_synth.h"

namespace demogen {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kKickNote = 5;    // relative note: 11077 Hz, plenty for a kick
constexpr int kBrightNote = 17;  // 22154 Hz for everything with noise in it

double rateFor(int relativeNote) { return 8363.0 * std::pow(2.0, relativeNote / 12.0); }

// A one-pole low-pass; high-pass is the input minus the low-pass.
class OnePole {
 public:
  OnePole(double cutoffHz, double rate) : a_(1.0 - std::exp(-2.0 * kPi * cutoffHz / rate)) {}
  double low(double x) { return y_ += a_ * (x - y_); }
  double high(double x) { return x - low(x); }

 private:
  double a_;
  double y_ = 0.0;
};

XmSample toSample(const std::vector<double>& wave, int relativeNote, bool sixteenBit) {
  double peak = 1e-9;
  for (double v : wave) peak = std::max(peak, std::fabs(v));
  XmSample s;
  s.data.resize(wave.size());
  for (size_t i = 0; i < wave.size(); ++i) s.data[i] = static_cast<int16_t>(std::lround(wave[i] / peak * 31000.0));
  s.sixteenBit = sixteenBit;
  s.relativeNote = relativeNote;
  return s;
}

XmSample kick(const DrumTimbre& d, Lcg& rng) {
  const double rate = rateFor(kKickNote);
  const int frames = static_cast<int>(std::min(0.6, d.kickDecay * 3.0) * rate);
  std::vector<double> wave(static_cast<size_t>(frames));
  OnePole clickTone(2500.0, rate);
  double phase = 0.0;
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double hz = d.kickEndHz + (d.kickStartHz - d.kickEndHz) * std::exp(-t / d.kickSweep);
    phase += 2.0 * kPi * hz / rate;
    const double body = std::sin(phase) * std::exp(-t / d.kickDecay) * std::min(1.0, t / 0.001);
    const double click = clickTone.low(rng.range(-1.0f, 1.0f)) * std::exp(-t / 0.004) * 0.8;
    wave[i] = std::tanh(1.6 * body + click);  // a little saturation for punch
  }
  XmSample s = toSample(wave, kKickNote, true);
  // The tail ends at zero: fade the last 5 ms.
  const int fade = static_cast<int>(0.005 * rate);
  for (int i = 0; i < fade; ++i) s.data[frames - 1 - i] = static_cast<int16_t>(s.data[frames - 1 - i] * i / fade);
  return s;
}

XmSample snare(const DrumTimbre& d, Lcg& rng) {
  const double rate = rateFor(kBrightNote);
  const int frames = static_cast<int>(std::max(0.25, d.snareNoiseDecay * 4.0) * rate);
  std::vector<double> wave(static_cast<size_t>(frames));
  OnePole highPass(700.0 + 2200.0 * d.snareBrightness, rate), lowPass(9000.0, rate);
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double tone = 0.7 * std::sin(2.0 * kPi * d.snareToneHz * t) * std::exp(-t / 0.035) +
                        0.35 * std::sin(2.0 * kPi * d.snareToneHz * 1.62 * t) * std::exp(-t / 0.02);
    const double noise = lowPass.low(highPass.high(rng.range(-1.0f, 1.0f))) * std::exp(-t / d.snareNoiseDecay);
    wave[i] = tone + 1.6 * noise;
  }
  return toSample(wave, kBrightNote, false);
}

XmSample clap(const DrumTimbre& d, Lcg& rng) {
  const double rate = rateFor(kBrightNote);
  const int frames = static_cast<int>(0.3 * rate);
  std::vector<double> wave(static_cast<size_t>(frames));
  OnePole highPass(800.0, rate), lowPass(2800.0, rate);
  constexpr double kBursts[] = {0.0, 0.011, 0.021};
  for (int i = 0; i < frames; ++i) {
    const double t = i / rate;
    double level = t >= 0.03 ? 0.6 * std::exp(-(t - 0.03) / d.snareNoiseDecay) : 0.0;
    for (double at : kBursts)
      if (t >= at) level += std::exp(-(t - at) / 0.004);
    wave[i] = lowPass.low(highPass.high(rng.range(-1.0f, 1.0f))) * level;
  }
  return toSample(wave, kBrightNote, false);
}

// Metallic high noise: six detuned square waves and white noise, high-passed twice.
std::vector<double> metalNoise(int frames, double rate, Lcg& rng) {
  constexpr double kHz[] = {410.6, 608.8, 739.2, 1045.4, 1080.0, 1600.0};
  std::vector<double> wave(static_cast<size_t>(frames));
  OnePole first(6000.0, rate), second(6000.0, rate);
  for (int i = 0; i < frames; ++i) {
    double metal = 0.0;
    for (double hz : kHz) metal += std::fmod(hz * i / rate, 1.0) < 0.5 ? 1.0 : -1.0;
    wave[i] = second.high(first.high(metal / 6.0 + 0.8 * rng.range(-1.0f, 1.0f)));
  }
  return wave;
}

XmSample hat(double decay, Lcg& rng) {
  const double rate = rateFor(kBrightNote);
  const int frames = static_cast<int>(std::min(0.5, decay * 4.0) * rate);
  std::vector<double> wave = metalNoise(frames, rate, rng);
  for (int i = 0; i < frames; ++i) wave[i] *= std::exp(-i / rate / decay);
  return toSample(wave, kBrightNote, false);
}

// A bright attack, then a loop of noise; the noise of the loop is filtered
// around the circle (twice through, the second pass kept) so its ends meet.
XmSample crash(Lcg& rng) {
  const double rate = rateFor(kBrightNote);
  const int attack = static_cast<int>(0.12 * rate);
  const int body = static_cast<int>(0.25 * rate);
  std::vector<double> wave = metalNoise(attack, rate, rng);
  for (int i = 0; i < attack; ++i) wave[i] *= 1.0 + 1.5 * std::exp(-i / rate / 0.02);
  std::vector<double> raw(static_cast<size_t>(body));
  for (double& v : raw) v = rng.range(-1.0f, 1.0f);
  OnePole highPass(4500.0, rate);
  std::vector<double> loop(static_cast<size_t>(body));
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < body; ++i) loop[i] = highPass.high(raw[i]);
  wave.insert(wave.end(), loop.begin(), loop.end());
  XmSample s = toSample(wave, kBrightNote, false);
  s.loop = true;
  s.loopStart = attack;
  return s;
}

XmInstrument named(const char* name, XmSample sample) {
  XmInstrument ins;
  ins.name = name;
  ins.sample = std::move(sample);
  return ins;
}

}  // namespace

std::vector<XmInstrument> makeDrums(const DrumTimbre& d, double ticksPerSecond, uint32_t noiseSeed) {
  Lcg rng(noiseSeed);
  std::vector<XmInstrument> drums;
  drums.push_back(named("kick", kick(d, rng)));
  drums.push_back(named(d.clap ? "clap" : "snare", d.clap ? clap(d, rng) : snare(d, rng)));
  drums.push_back(named("hat", hat(d.hatDecay, rng)));
  drums.push_back(named("open hat", hat(d.openHatDecay, rng)));
  XmInstrument cymbal = named("crash", crash(rng));
  const auto ticks = [&](double seconds) { return static_cast<uint16_t>(std::lround(seconds * ticksPerSecond)); };
  cymbal.volumeEnvelope.points = {{0, 64}, {ticks(d.crashDecay * 0.4), 30}, {ticks(d.crashDecay), 10},
                                  {ticks(d.crashDecay * 2.0), 0}};
  drums.push_back(std::move(cymbal));
  return drums;
}

}  // namespace demogen
