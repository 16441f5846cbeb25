// SPDX-License-Identifier: GPL-2.0-or-later
// The 3DS reader, from memory: any bytes are read and released. Promises:
// face indices below the vertex count, mapping counts matching the vertex
// count, every array as long as its count, morph names terminated.
#include <initializer_list>

#include "fuzz_support.h"
#include "reader3ds/reader3ds.h"

namespace {

using fuzz::require;

template <class T>
void touch(const T* items, long count) {
  // Goes through the shared check, which also ties the pointer to the count: null exactly when the
  // count is zero.
  fuzz::touchArray(items, count);
}

// Same null rule as touch, but reads one field of the first and last header instead of copying
// whole headers.
void touchHeaders(const SplineKeyHeader* headers, int count) {
  require((count > 0) == (headers != nullptr));
  if (count > 0) {
    volatile float first = headers[0].frame;
    volatile float last = headers[count - 1].frame;
    (void)first;
    (void)last;
  }
}

// One header per key, but valuesPerKey numbers per key: 5 keys of 3 values need 15 values. The
// cast makes the product a long before it is formed.
void checkTrack(const Track3ds& track) {
  touchHeaders(track.headers, track.keyCount);
  touch(track.values, long(track.keyCount) * track.valuesPerKey);
}

void checkMesh(const Mesh3ds& mesh) {
  // Mapping is all or nothing: either no texels, or one pair for each vertex.
  require(mesh.texelCount == 0 || mesh.texelCount == mesh.vertexCount);
  touch(mesh.vertices, 3L * mesh.vertexCount);
  touch(mesh.texels, 2L * mesh.texelCount);
  touch(mesh.faceFlags, long(mesh.faceCount));
  // Three indices per face, each read, so the array's extent is tested along with its contents.
  // With 8 vertices, index 7 passes and 8 aborts; a mesh without vertices can have no faces.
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
    // The last byte of the last name is both the terminator and the end of the name array, so one
    // read tests both. Earlier names are not looked at.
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
  fuzz::Input input(data, size, fuzz::Source::kMemory);
  input.survives([&] {
    Scene3ds* scene = read3dsMemory(input.data(), input.size());
    // Null is an accepted answer for bytes that hold no scene. The release stays inside the lambda
    // because the destructor of Input demands that tracked memory is back at its starting level.
    if (scene != nullptr) checkScene(*scene);
    freeScene3ds(scene);
  });
  return 0;
}
