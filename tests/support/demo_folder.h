// SPDX-License-Identifier: GPL-2.0-or-later
// Small demo folders written by the tests: the fixed pictures and tunes
// every show loads, simple scenes, and a compact way to write scene
// scripts, layout files and timelines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// "DATA/LOADER.JPG", "DATA/FONT.GIF", the flare pictures under "flare/",
// the panel's pictures and the eleven short tunes "msx/TUNE00.XM" ..
// "msx/TUNE10.XM", in the current folder.
void writeShowBasics();

struct SceneSpec {
  std::string screenTexture;  // a picture for the box's material "Screen"; empty: untextured
  bool secondCamera = true;   // "Camera02" looking from the side
  float screenTransparency = 0.0f;  // of the material "Screen", 0..1
  bool screenAdditive = false;      // "Screen" adds itself to what lies behind
};
// A box "Box" (material "Screen") at the origin, "Camera01" on -y looking at
// it, a spot "Spot01" and an omni "Omni01" above.
void writeScene(const std::string& path, const SceneSpec& spec = {});

// One script block from key/value pairs: {"classname", "engine"}, ...
std::string block(const std::vector<std::pair<std::string, std::string>>& keys);
// An engine block for `scene` with a clear colour (0..1 each) and frame loop.
std::string engine(const std::string& scene, const std::string& clearColor, float frameLoop = 100.0f,
                   const std::string& extra = "");

void writeFile(const std::string& path, const std::string& text);

// A texinfo file whose one block shows `picture`, a solid 8x8 BMP of colour
// `rgb` (0xRRGGBB) written beside it.
void writeSolidTexinfo(const std::string& path, const std::string& picture, uint32_t rgb);

// A complete one-layout show without an end line: the basics, "scene.3ds",
// "main.txt" (clear colour `clearColor`), "layout.txt" and "timeline.mx".
void writeMinimalShow(const std::string& clearColor = "0 0 1");

}  // namespace demo
