// SPDX-License-Identifier: GPL-2.0-or-later
// The show's text files: script blocks in the data-file syntax ("key"
// "<value>" pairs in braces) and texinfo material descriptions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "demogen/scene3ds.h"

namespace demogen {

class Block {
 public:
  explicit Block(const std::string& className) { set("classname", className); }
  Block() = default;
  Block& set(const std::string& key, const std::string& value);
  Block& set(const std::string& key, float value);
  Block& set(const std::string& key, V3 value);
  // "FrameRange_0", "FrameRange_1", ... in the order given.
  Block& ranges(const std::vector<std::pair<float, float>>& list);
  std::string text() const;

 private:
  std::vector<std::pair<std::string, std::string>> keys_;
};

// A material description block.
struct TexSpec {
  std::string name;
  std::string base;         // picture path from the show folder, or empty
  std::string environment;  // sphere map path, or empty
  bool repeat = true, mipMap = true, wireFrame = false, envAdd = false;
  V3 ambient{0.2f, 0.2f, 0.2f}, diffuse{0.8f, 0.8f, 0.8f}, specular{0.5f, 0.5f, 0.5f};
  float alpha = 1.0f;
  std::string source = "GL_SRC_ALPHA", dest = "GL_ONE_MINUS_SRC_ALPHA";
  std::string alphaCalc = "TEX_SOLID";
  // A moving texture: the phase runs with the time times frameFactor.
  bool animated = false;
  std::string animType = "TEX_ANIM_LINEAR";
  V3 baseRotAxis{0, 0, 1}, deltaRotAxis{0, 0, 0}, baseScale{1, 1, 1}, deltaScale{0, 0, 0}, baseTrans{0, 0, 0},
      deltaTrans{0, 0, 0};
  float baseRotAngle = 0, deltaRotAngle = 0, frameFactor = 1;
};
std::string texinfoBlock(const TexSpec& spec);

// The texinfo file of a scene: the scene engine's placeholder material
// first, then one block per material, so that a run never has to append.
std::string sceneTexinfo(const std::vector<TexSpec>& materials);

}  // namespace demogen
