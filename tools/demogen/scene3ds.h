// SPDX-License-Identifier: GPL-2.0-or-later
// Writing .3ds scenes through lib3ds's writer: materials, meshes with
// mapping coordinates, keyframed object, dummy, camera and light nodes with
// a hierarchy, and morph tracks (which lib3ds does not write; they are
// added to the saved file's keyframer chunk afterwards).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Lib3dsFile;
struct Lib3dsNode;

namespace demogen {

using V3 = std::array<float, 3>;
template <class T>
using Keys = std::vector<std::pair<int, T>>;  // frame, value

// Relative rotation keys: each turns `angle` radians about `axis` from the
// key before.
struct Turn {
  V3 axis;
  float angle;
};

struct MeshData {
  std::vector<float> vertices;  // x, y, z (world space)
  std::vector<float> texels;    // u, v per vertex
  std::vector<uint16_t> faces;  // 3 per triangle, counter-clockwise seen from outside
};

// Simple shapes with mapping coordinates; `repeat` scales the mapping.
MeshData boxMesh(V3 centre, V3 size, float repeat = 1.0f);
MeshData gridMesh(V3 centre, float width, float depth, int cells, float repeat);  // in the xy plane, facing +z
MeshData wallMesh(V3 centre, float width, float height, float repeat);           // in the xz plane, facing -y
MeshData cylinderMesh(V3 base, float radius, float height, int sides, float repeat);
MeshData sphereMesh(V3 centre, V3 radii, int rings, int sides);
MeshData torusMesh(V3 centre, float major, float minor, int rings, int sides);

struct MaterialSpec {
  std::string name;
  V3 diffuse{0.8f, 0.8f, 0.8f};
  std::string texture;      // under DATA/, or empty
  std::string environment;  // sphere map under DATA/, or empty
  float transparency = 0.0f;
  bool additive = false;
};

class Scene3ds {
 public:
  explicit Scene3ds(int frames);
  ~Scene3ds();
  Scene3ds(const Scene3ds&) = delete;
  Scene3ds& operator=(const Scene3ds&) = delete;

  void material(const MaterialSpec& spec);
  // A mesh and its object node; `parent` names a node written before (or is empty).
  void mesh(const std::string& name, const MeshData& data, const std::string& material,
            const Keys<V3>& position = {{0, {0, 0, 0}}}, const Keys<Turn>& rotation = {},
            const Keys<V3>& scale = {}, const std::string& parent = "", V3 pivot = {0, 0, 0});
  void dummy(const std::string& name, const Keys<V3>& position, const Keys<Turn>& rotation = {},
             const std::string& parent = "");
  void camera(const std::string& name, const Keys<V3>& position, const Keys<V3>& target, const Keys<float>& fov,
              const Keys<float>& roll = {{0, 0.0f}});
  void omni(const std::string& name, const Keys<V3>& position, const Keys<V3>& color);
  void spot(const std::string& name, const Keys<V3>& position, const Keys<V3>& target, const Keys<V3>& color,
            const Keys<float>& hotspot, float falloffExtra = 10.0f);
  // The object node `node` takes the shape of the named meshes at its keys.
  void morph(const std::string& node, const Keys<std::string>& shapes);
  void save(const std::string& path);

 private:
  Lib3dsNode* addNode(Lib3dsNode* node, const std::string& name, const std::string& parent);
  Lib3dsFile* file_;
  int nextNodeId_ = 0;
  std::vector<std::pair<std::string, Keys<std::string>>> morphs_;
};

}  // namespace demogen
