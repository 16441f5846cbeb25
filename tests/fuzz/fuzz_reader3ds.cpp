// libFuzzer entry for the 3DS reader: any bytes are read and released.
// Findings are crashes and sanitizer reports, a database that breaks the
// header's promises (face indices, mapping counts, arrays as long as their
// counts), and tracked memory left behind.
//
// Build: configure with clang, -DVEXMONT_TESTS=ON -DVEXMONT_FUZZ=ON, then
// build the target fuzz_reader3ds. Run it in a scratch folder (failed reads
// append to program.log there), the real .3ds files as seeds:
//   fuzz_reader3ds -max_total_time=600 corpus/ seeds/
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/alloc_tracker.h"
#include "reader3ds/reader3ds.h"

namespace {

// The tracker's total walks its whole table; asked now and then, not per input.
constexpr int kLeakCheckEvery = 4096;

void require(bool promise) {
  if (!promise) std::abort();
}

// Reading the first and last element of each array lets AddressSanitizer
// check that the whole array lies inside the database block.
volatile float g_sink;

template <class T>
void touch(const T* items, long count) {
  require(count >= 0);
  require((count > 0) == (items != nullptr));
  if (count > 0) g_sink = float(items[0]) + float(items[count - 1]);
}

void touchHeaders(const SplineKeyHeader* headers, int count) {
  require((count > 0) == (headers != nullptr));
  if (count > 0) g_sink = float(headers[0].frame) + float(headers[count - 1].frame);
}

void checkTrack(const Track3ds& track) {
  touchHeaders(track.headers, track.keyCount);
  touch(track.values, long(track.keyCount) * track.valuesPerKey);
}

void checkMesh(const Mesh3ds& mesh) {
  require(mesh.texelCount == 0 || mesh.texelCount == mesh.vertexCount);
  touch(mesh.vertices, 3L * mesh.vertexCount);
  touch(mesh.texels, 2L * mesh.texelCount);
  touch(mesh.faceFlags, long(mesh.faceCount));
  for (int i = 0; i < 3 * mesh.faceCount; ++i) require(int(mesh.faces[i]) < mesh.vertexCount);
}

void checkLightNode(const LightNode3ds& node) {
  for (const Track3ds* track : {&node.position, &node.color, &node.hotspot, &node.falloff, &node.roll, &node.target})
    checkTrack(*track);
}

void checkScene(const Scene3ds& scene) {
  for (int i = 0; i < scene.meshCount; ++i) checkMesh(scene.meshes[i]);
  for (int i = 0; i < scene.objectNodeCount; ++i) {
    const ObjectNode3ds& node = scene.objectNodes[i];
    checkTrack(node.position);
    checkTrack(node.rotation);
    checkTrack(node.scale);
    touchHeaders(node.morph.headers, node.morph.keyCount);
    if (node.morph.keyCount > 0) require(node.morph.objectNames[node.morph.keyCount - 1][kName3ds - 1] == '\0');
  }
  for (int i = 0; i < scene.omniNodeCount; ++i) checkLightNode(scene.omniNodes[i]);
  for (int i = 0; i < scene.spotNodeCount; ++i) checkLightNode(scene.spotNodes[i]);
  for (int i = 0; i < scene.cameraNodeCount; ++i) {
    const CameraNode3ds& node = scene.cameraNodes[i];
    for (const Track3ds* track : {&node.position, &node.fov, &node.roll, &node.target}) checkTrack(*track);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int inputs = 0;
  Scene3ds* scene = read3dsMemory(data, size);
  if (scene != nullptr) checkScene(*scene);
  freeScene3ds(scene);
  if (++inputs % kLeakCheckEvery == 0) require(memoryWasted() == 0);
  return 0;
}
