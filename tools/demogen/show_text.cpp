// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>

#include "demogen/show_text.h"

namespace demogen {
namespace {

// Turns values into the quoted key and value lines of the show's text files. Block collects pairs
// as strings in call order, with floats and vectors first passing through number and triple, and
// text() prints them in braces. texinfoBlock fills one Block from a TexSpec, and sceneTexinfo
// joins such blocks into a whole file.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string triple(V3 v) { return number(v[0]) + " " + number(v[1]) + " " + number(v[2]); }

}  // namespace

Block& Block::set(const std::string& key, const std::string& value) {
  // Appends without looking for the key, so setting a key twice writes two lines.
  keys_.emplace_back(key, value);
  return *this;
}
Block& Block::set(const std::string& key, float value) { return set(key, number(value)); }
Block& Block::set(const std::string& key, V3 value) { return set(key, triple(value)); }

Block& Block::ranges(const std::vector<std::pair<float, float>>& list) {
  // A range of 0 to 450 becomes FrameRange_0 with the value 0 450 1. Numbering restarts at 0 on
  // each call, so call this once per block.
  for (size_t i = 0; i < list.size(); ++i)
    set("FrameRange_" + std::to_string(i), triple({list[i].first, list[i].second, 1.0f}));
  return *this;
}

std::string Block::text() const {
  std::string out = "{\n";
  // Nothing is escaped: a quote or angle bracket inside a value would break the line's syntax.
  for (const auto& [key, value] : keys_) out += "  \"" + key + "\" \"<" + value + ">\"\n";
  return out + "}\n\n";
}

std::string texinfoBlock(const TexSpec& s) {
  Block b;
  b.set("MatName", s.name);
  // A switch that is off is shown by leaving its key out, not by writing 0.
  if (!s.base.empty()) b.set("BaseName", s.base).set("Textured", "1");
  if (!s.environment.empty()) b.set("EnviName", s.environment).set("EnvMapped", "1");
  if (s.repeat) b.set("Repeat", "1");
  if (s.mipMap) b.set("MipMap", "1");
  if (s.wireFrame) b.set("WireFrame", "1");
  if (s.animated) b.set("Animated", "1");
  if (s.envAdd) b.set("EnvADD", "1");
  b.set("Ambient", s.ambient).set("Diffuse", s.diffuse).set("Specular", s.specular).set("Alpha", s.alpha);
  b.set("SourceAlpha", s.source).set("DestAlpha", s.dest).set("AlphaCalc", s.alphaCalc).set("AnimType", s.animType);
  if (s.animated) {
    b.set("BaseRotAxis", s.baseRotAxis).set("BaseRotAngle", s.baseRotAngle);
    b.set("DeltaRotAxis", s.deltaRotAxis).set("DeltaRotAngle", s.deltaRotAngle);
    b.set("BaseScale", s.baseScale).set("DeltaScale", s.deltaScale);
    b.set("BaseTrans", s.baseTrans).set("DeltaTrans", s.deltaTrans);
  }
  b.set("FrameFactor", s.frameFactor);
  return b.text();
}

std::string sceneTexinfo(const std::vector<TexSpec>& materials) {
  // Its base stays empty, so the block names no picture.
  TexSpec placeholder;
  placeholder.name = "__DUMMY_DUMMY__";
  placeholder.ambient = {0.1f, 0.1f, 0.1f};
  placeholder.diffuse = {0.5f, 0.5f, 0.5f};
  placeholder.specular = {0.7f, 0.7f, 0.7f};
  std::string text = "// Material descriptions of this scene, one block per material.\n" + texinfoBlock(placeholder);
  for (const TexSpec& m : materials) text += texinfoBlock(m);
  return text;
}

}  // namespace demogen
