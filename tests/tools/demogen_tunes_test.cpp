// SPDX-License-Identifier: GPL-2.0-or-later
// The generator's eleven tunes: each loads in libopenmpt and passes the
// program's own check, carries its title, lasts one to three minutes as
// composed, plays to its end (played once, as the program plays it) and
// fades to silence before it; the eleven differ from one another; the
// instruments are in tune; the files come out the same on every run.
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_layer.h"
#include "audio/xm_check.h"
#include "demogen/demogen.h"
#include "demogen/tune_compose.h"
#include "demogen/tune_synth.h"
#include "demogen/xm_module.h"
#include "support/test_support.h"

namespace {

using demogen::kTunes;

constexpr int kRenderRate = 8000;  // enough to find the end and hear silence

struct Tune {
  demogen::XmModule module;
  std::string bytes;
  double seconds;  // as composed
};

// The eleven tunes, composed once per test program.
const std::vector<Tune>& tunes() {
  static const std::vector<Tune> all = [] {
    std::vector<Tune> out;
    for (int i = 0; i < kTunes; ++i) {
      Tune t{demogen::composeTune(i), {}, 0.0};
      t.bytes = demogen::encodeXm(t.module);
      t.seconds = demogen::xmPlaySeconds(t.module);
      out.push_back(std::move(t));
    }
    return out;
  }();
  return all;
}

openmpt_module* load(const std::string& bytes) {
  openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (mod != nullptr) openmpt_module_set_repeat_count(mod, 0);
  return mod;
}

// Renders until libopenmpt reports the end, mono.
std::vector<float> renderToEnd(openmpt_module* mod, int rate) {
  std::vector<float> out;
  std::vector<float> block(4096);
  for (;;) {
    const size_t got = openmpt_module_read_float_mono(mod, rate, block.size(), block.data());
    if (got == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(got));
  }
  return out;
}

float peakOf(const float* begin, const float* end) {
  float peak = 0.0f;
  for (const float* p = begin; p != end; ++p) peak = std::max(peak, std::fabs(*p));
  return peak;
}

TEST(DemogenTunes, EveryTuneLoadsAndEndsInItsTime) {
  for (int i = 0; i < kTunes; ++i) {
    SCOPED_TRACE("tune " + std::to_string(i));
    const Tune& t = tunes()[i];
    EXPECT_EQ(audio::checkXmImage(reinterpret_cast<const unsigned char*>(t.bytes.data()), t.bytes.size()),
              audio::kSoundOk);
    openmpt_module* mod = load(t.bytes);
    ASSERT_NE(mod, nullptr);
    const char* title = openmpt_module_get_metadata(mod, "title");
    EXPECT_STREQ(title, demogen::tuneTitle(i));
    openmpt_free_string(title);
    EXPECT_EQ(openmpt_module_get_num_subsongs(mod), 1);

    EXPECT_GE(t.seconds, 60.0);
    EXPECT_LE(t.seconds, 180.0);
    // libopenmpt times a tick in whole frames of its own rate: a little off.
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), t.seconds, t.seconds * 0.001);

    // libopenmpt rounds each tick to whole output frames, so at a low rate
    // the rendering comes out up to a frame per tick short.
    const std::vector<float> sound = renderToEnd(mod, kRenderRate);
    const double rendered = static_cast<double>(sound.size()) / kRenderRate;
    EXPECT_LE(rendered, t.seconds + 0.05);
    EXPECT_GE(rendered, t.seconds * 0.99 - 0.05);
    openmpt_module_destroy(mod);

    // Music throughout, silence at the very end (a faded ending, not a cut).
    ASSERT_GT(sound.size(), static_cast<size_t>(kRenderRate));
    const size_t tenth = kRenderRate / 10;
    for (size_t at = kRenderRate; at + 2 * kRenderRate < sound.size(); at += 5 * kRenderRate)
      EXPECT_GT(peakOf(&sound[at], &sound[at] + kRenderRate), 0.02f) << "silent second at " << at / kRenderRate;
    EXPECT_LT(peakOf(&sound[sound.size() - tenth], sound.data() + sound.size()), 1e-3f);
    EXPECT_LT(peakOf(sound.data(), sound.data() + sound.size()), 1.0f);  // no clipping
  }
}

TEST(DemogenTunes, TheElevenDiffer) {
  for (int i = 0; i < kTunes; ++i)
    for (int j = i + 1; j < kTunes; ++j) {
      SCOPED_TRACE("tunes " + std::to_string(i) + " and " + std::to_string(j));
      const Tune& a = tunes()[i];
      const Tune& b = tunes()[j];
      EXPECT_GT(std::fabs(a.seconds - b.seconds), 0.5);
      EXPECT_NE(a.bytes, b.bytes);
      // No pattern of notes is shared between two tunes.
      for (const demogen::XmPattern& p : a.module.patterns)
        EXPECT_EQ(std::count(b.module.patterns.begin(), b.module.patterns.end(), p), 0);
    }
}

TEST(DemogenTunes, FilesAreSmallAndEndWithoutLoopingBack) {
  size_t total = 0;
  for (const Tune& t : tunes()) {
    EXPECT_LT(t.bytes.size(), 160u * 1024u);
    total += t.bytes.size();
    // Played once through: every order is a pattern, none jumps or breaks.
    for (const demogen::XmPattern& p : t.module.patterns)
      for (const demogen::XmCell& c : p.cells) {
        EXPECT_NE(c.effect, 0x0B);  // position jump
        EXPECT_NE(c.effect, 0x0D);  // pattern break
      }
    EXPECT_EQ(static_cast<int>(t.module.instruments.size()), demogen::kInstrumentCount);
  }
  EXPECT_LT(total, 1500u * 1024u);
}

// One note of an instrument alone, rendered; its pitch from the strongest
// autocorrelation past the attack (the shortest lag that repeats the wave).
double measuredHz(const demogen::XmInstrument& instrument, int note) {
  demogen::XmModule m;
  m.channels = 1;
  m.patterns.push_back({32, std::vector<demogen::XmCell>(32)});
  m.patterns[0].cells[0] = demogen::XmCell{static_cast<uint8_t>(note), 1, 0, 0, 0};
  m.orders = {0};
  m.instruments = {instrument};
  openmpt_module* mod = load(demogen::encodeXm(m));
  constexpr int kRate = 48000, kWindow = 8192;
  std::vector<float> sound(kRate);
  openmpt_module_read_float_mono(mod, kRate, sound.size(), sound.data());
  openmpt_module_destroy(mod);
  const float* x = &sound[kRate / 4];
  const auto correlation = [&](int lag) {
    double sum = 0.0;
    for (int i = 0; i < kWindow; ++i) sum += static_cast<double>(x[i]) * x[i + lag];
    return sum;
  };
  int best = 0;
  double bestSum = 0.0;
  for (int lag = kRate / 2000; lag < kRate / 40; ++lag) {
    const double sum = correlation(lag);
    if (sum > bestSum) bestSum = sum, best = lag;
  }
  // A parabola through the peak and its neighbours places it between frames.
  const double before = correlation(best - 1), after = correlation(best + 1);
  const double shift = 0.5 * (before - after) / (before - 2.0 * bestSum + after);
  return kRate / (best + shift);
}

TEST(DemogenTunes, TonalInstrumentsAreInTune) {
  demogen::Lcg rng(7);
  const demogen::TuneTimbre timbre = demogen::chooseTimbre(rng);
  const std::vector<demogen::XmInstrument> set = demogen::makeInstruments(timbre, 50.0, 1);
  struct Case {
    int instrument;
    int note;
  };
  // The tracker's C-4 is 8363 Hz / 32 = 261.3 Hz.
  const Case cases[] = {{demogen::kBass, 25}, {demogen::kBass, 37}, {demogen::kPad, 49},
                        {demogen::kLead, 61}, {demogen::kPluck, 49}, {demogen::kEcho, 56}};
  for (const Case& c : cases) {
    const double expected = 8363.0 / 32.0 * std::pow(2.0, (c.note - 49) / 12.0);
    EXPECT_NEAR(measuredHz(set[c.instrument - 1], c.note), expected, expected * 0.01)
        << set[c.instrument - 1].name << " note " << c.note;
  }
}

TEST(DemogenTunes, WritingIsDeterministic) {
  ScratchDir scratch;
  demogen::writeTunes(scratch.path() + "/one");
  demogen::writeTunes(scratch.path() + "/two");
  for (int i = 0; i < kTunes; ++i) {
    const std::string name = demogen::tunePath(i);
    EXPECT_EQ(name, "msx/TUNE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".XM");
    const std::string one = readWholeFile(scratch.path() + "/one/" + name);
    EXPECT_FALSE(one.empty()) << name;
    EXPECT_EQ(one, readWholeFile(scratch.path() + "/two/" + name)) << name;
    EXPECT_EQ(one, tunes()[i].bytes) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/one/msx/TUNE11.XM"));
}

}  // namespace
