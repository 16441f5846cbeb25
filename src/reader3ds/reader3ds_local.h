// SPDX-License-Identifier: GPL-2.0-or-later
// Internals of the 3DS reader, shared by its files:
//   - the read context and its one failure path (one log line, then every
//     caller unwinds with false);
//   - the chunk cursor: chunk headers checked against their parent and the
//     data end, and a field reader that never reads past its chunk;
//   - the scene under construction, kept in std containers until the whole
//     file has been read and checked, then packed into one tracked block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader3ds/reader3ds.h"

namespace reader3ds {

// Chunk ids the reader understands. Everything else is skipped whole.
enum ChunkId : int {
  kMain = 0x4D4D,
  kProjectMain = 0xC23D,
  kLibraryMain = 0x3DAA,
  kEditor = 0x3D3D,
  kSolidBackground = 0x1200,
  kUseSolidBackground = 0x1201,
  kColorFloat = 0x0010,
  kColorByte = 0x0011,
  kLinearColorByte = 0x0012,
  kLinearColorFloat = 0x0013,
  kPercentInt = 0x0030,
  kPercentFloat = 0x0031,
  kMaterial = 0xAFFF,
  kMaterialName = 0xA000,
  kMaterialAmbient = 0xA010,
  kMaterialDiffuse = 0xA020,
  kMaterialSpecular = 0xA030,
  kMaterialTransparency = 0xA050,
  kMaterialAdditive = 0xA083,
  kTextureMap = 0xA200,
  kSpecularMap = 0xA204,
  kMapFileName = 0xA300,
  kNamedObject = 0x4000,
  kTriangleMesh = 0x4100,
  kVertices = 0x4110,
  kFaces = 0x4120,
  kFaceMaterialGroup = 0x4130,
  kMapping = 0x4140,
  kMeshMatrix = 0x4160,
  kLight = 0x4600,
  kSpot = 0x4610,
  kLightAttenuation = 0x4625,
  kLightOuterRange = 0x465A,
  kCamera = 0x4700,
  kCameraRanges = 0x4720,
  kKeyframer = 0xB000,
  kAmbientNode = 0xB001,
  kObjectNode = 0xB002,
  kCameraNode = 0xB003,
  kCameraTargetNode = 0xB004,
  kOmniNode = 0xB005,
  kSpotTargetNode = 0xB006,
  kSpotNode = 0xB007,
  kNodeHeader = 0xB010,
  kInstanceName = 0xB011,
  kPivot = 0xB013,
  kPositionTrack = 0xB020,
  kRotationTrack = 0xB021,
  kScaleTrack = 0xB022,
  kFovTrack = 0xB023,
  kRollTrack = 0xB024,
  kColorTrack = 0xB025,
  kMorphTrack = 0xB026,
  kHotspotTrack = 0xB027,
  kFalloffTrack = 0xB028,
  kNodeId = 0xB030,
};

constexpr int kNoParent = 0xFFFF;
// The format nests at most six deep where the reader descends; anything
// deeper is damage, and the bound keeps the descent finite whatever the data.
constexpr int kMaxDepth = 16;
// Parent ids are 16-bit: more nodes than that cannot be told apart.
constexpr int kMaxNodes = 0xFFFF;
// Far above any real scene; keeps sizes inside the tracker's int.
constexpr size_t kMaxInputBytes = size_t(64) << 20;
constexpr size_t kMaxDatabaseBytes = size_t(512) << 20;

// ---------------------------------------------------------------- context
struct Context {
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool failed = false;
  char why[160] = {};  // the first failure's reason
};

// Logs "bad chunk" with the chunk id, its file offset and the reason, once
// per read, and returns false so that callers can `return fail(...)`.
bool fail(Context& ctx, int chunkId, size_t offset, const char* reason);

// ---------------------------------------------------------------- chunks
struct Chunk {
  int id = 0;
  size_t start = 0;  // offset of the 6-byte header
  size_t data = 0;   // first byte after the header
  size_t end = 0;    // one past the last byte, inside the parent
  int depth = 0;
};

// The outermost chunk at offset 0; its length must fit the data.
bool readTopChunk(Context& ctx, Chunk* out);

// Walks the sub-chunks of `parent` from offset `from` (inside its data).
// next() returns false at the parent's end, or on damage with ctx.failed set.
class ChildWalker {
 public:
  ChildWalker(Context& ctx, const Chunk& parent, size_t from);
  bool next(Chunk* child);

 private:
  Context& ctx_;
  const Chunk& parent_;
  size_t at_;
};

// Reads the fields of one chunk's data, little-endian, never past its end.
// Every read that does not fit fails the read with the chunk's id and offset.
class FieldReader {
 public:
  FieldReader(Context& ctx, const Chunk& chunk);
  size_t position() const { return at_; }
  size_t remaining() const { return chunk_.end - at_; }
  bool u16(uint16_t* out);
  bool i16(int16_t* out);
  bool u32(uint32_t* out);
  bool i32(int32_t* out);
  bool f32(float* out);
  bool floats(float* out, int count);
  bool bytes(unsigned char* out, int count);
  // A zero-terminated string inside the chunk, at most capacity - 1 long.
  bool string(char* out, int capacity);
  // Fails unless `count` items of `itemBytes` each can still follow.
  bool expectItems(uint32_t count, size_t itemBytes);

 private:
  Context& ctx_;
  const Chunk& chunk_;
  size_t at_;
};

// ---------------------------------------------------------------- the scene being read
struct TrackBuild {
  int flags = 0;
  int valuesPerKey = 0;
  std::vector<SplineKeyHeader> headers;
  std::vector<float> values;
};

struct MorphBuild {
  int flags = 0;
  std::vector<SplineKeyHeader> headers;
  std::vector<std::string> names;
};

struct MeshBuild {
  Mesh3ds record{};  // scalars and names; the arrays live below until packing
  std::vector<float> vertices;
  std::vector<float> texels;
  std::vector<uint16_t> faces;
  std::vector<uint16_t> faceFlags;
  size_t facesChunkStart = 0;  // where to point when a face index is bad
};

// One keyframer node of any kind, as the file gives it.
struct NodeBuild {
  int chunkId = 0;
  size_t chunkStart = 0;
  int id = 0;  // 0xB030's, or the node's place among the nodes
  int parentId = kNoParent;
  char name[kName3ds] = {};
  char instance[kName3ds] = {};
  float pivot[3] = {};
  TrackBuild position, rotation, scale, fov, roll, color, hotspot, falloff;
  MorphBuild morph;
};

struct SceneBuild {
  std::vector<Material3ds> materials;
  std::vector<Light3ds> omnis, spots;
  std::vector<MeshBuild> meshes;
  std::vector<Camera3ds> cameras;
  std::vector<NodeBuild> nodes;
  bool useBackground = false, haveBackground = false;
  float background[3] = {0.0f, 0.0f, 0.0f};
};

// What the hierarchy check settles for each node, by node index.
struct Hierarchy {
  std::vector<std::string> listNames;
  std::vector<int> parents;  // node index, or -1 for a root
  std::vector<int> targets;  // camera and spot nodes: their target node, or -1
};

// ---------------------------------------------------------------- sections
// Colour sub-chunks (0x0010 to 0x0013) of materials and lights. The linear
// forms win over the gamma-corrected ones whichever comes first, as the
// files of 3D Studio R3 and later intend; `haveLinear` carries that across
// the sub-chunks of one colour.
bool isColorChunk(int id);
bool readColor(Context& ctx, const Chunk& chunk, float rgb[3], bool* haveLinear);

bool readEditor(Context& ctx, const Chunk& editor, SceneBuild& scene);
bool readMaterial(Context& ctx, const Chunk& chunk, SceneBuild& scene);
bool readMesh(Context& ctx, const Chunk& chunk, const char* name, SceneBuild& scene);
bool readKeyframer(Context& ctx, const Chunk& keyframer, SceneBuild& scene);
// One track chunk into `track`, values as its kind has them.
bool readTrack(Context& ctx, const Chunk& chunk, int valuesPerKey, TrackBuild* track);
bool readMorphTrack(Context& ctx, const Chunk& chunk, MorphBuild* track);
bool resolveHierarchy(Context& ctx, const SceneBuild& scene, Hierarchy* out);
// The finished database in one tracked block, or null (logged) when too big.
Scene3ds* packScene(Context& ctx, const SceneBuild& scene, const Hierarchy& hierarchy);

}  // namespace reader3ds
