// SPDX-License-Identifier: GPL-2.0-or-later
// Small .3ds scenes written with lib3ds's writer, for the scene player's
// tests. Everything is positioned with one key per track unless a test
// gives several.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Lib3dsFile;
struct Lib3dsNode;

using Vec3 = std::array<float, 3>;
using PositionKeys = std::vector<std::pair<int, Vec3>>;  // frame, position

class SceneBuilder {
 public:
  SceneBuilder();
  ~SceneBuilder();
  SceneBuilder(const SceneBuilder&) = delete;
  SceneBuilder& operator=(const SceneBuilder&) = delete;

  void material(const std::string& name, Vec3 diffuse, const std::string& texture = "", float transparency = 0.0f,
                bool additive = false, const std::string& specularMap = "");
  // A mesh with its object node. `material` empty: no material group.
  void mesh(const std::string& name, const std::vector<float>& vertices, const std::vector<uint16_t>& faces,
            const std::string& material, PositionKeys position = {{0, {0, 0, 0}}},
            const std::vector<float>& texels = {});
  // A unit-sized cube centred at `centre` (vertices in world space, node at the origin).
  void cube(const std::string& name, Vec3 centre, float size, const std::string& material);
  void camera(const std::string& name, PositionKeys position, Vec3 target, float fov = 60.0f, float roll = 0.0f,
              float nearRange = 1.0f, float farRange = 1000.0f);
  // `colorKeys` empty: one key of `color`; otherwise the light's colour track.
  void omni(const std::string& name, Vec3 position, Vec3 color, const PositionKeys& colorKeys = {});
  void spot(const std::string& name, Vec3 position, Vec3 target, Vec3 color, float hotspot);
  bool save(const std::string& path);

 private:
  Lib3dsNode* newNode(Lib3dsNode* node, const std::string& name);
  Lib3dsFile* file_;
  int nextNodeId_ = 0;
};
