// SPDX-License-Identifier: GPL-2.0-or-later
// demogen: writes the sample demo, an original show made entirely by this
// program: scenes, scripts, layouts, the timeline, pictures, character
// models and eleven tunes. The output depends on nothing but this code: the
// same bytes on every run (no clock, no system random numbers; every random
// choice comes from a seeded Lcg).
#pragma once

#include <cstdint>
#include <string>

namespace demogen {

// A small seeded generator for every random choice of the generator.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Uniform in [0, 1).
  float unit() { return static_cast<float>(next() & 0xFFFFFF) / 16777216.0f; }
  // Uniform in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

constexpr int kTunes = 11;
// The tunes' titles, shown on their panel buttons.
const char* tuneTitle(int index);

// Each part writes its files under `root` (which exists), creating the
// folders it needs. Paths inside the show are the names the show uses.
void writeTunes(const std::string& root);           // msx/TUNE00.XM .. msx/TUNE10.XM
void writePictures(const std::string& root);        // every picture the show and the panel use
// The pictures every show needs under their fixed names: the loader, the
// font, the lens flares and the panel's (no scene textures, no sky).
void writeFixedPictures(const std::string& root);
void writeCharacterModels(const std::string& root); // the animated figures' model files
void writeShow(const std::string& root);            // scenes, scene scripts, texinfo files, layouts, timeline.mx

// The program's icon, "vexmont-SIZE.png" with alpha, at each size.
constexpr int kIconSizes[] = {48, 128, 256};
void writeIcons(const std::string& folder);

// Creates `path` and its parents (like mkdir -p).
void makeFolders(const std::string& path);
// Writes a whole file, creating its folder; the generator stops with a
// message on failure.
void writeFileBytes(const std::string& path, const void* data, size_t size);
void writeTextFile(const std::string& path, const std::string& text);

}  // namespace demogen
