// SPDX-License-Identifier: GPL-2.0-or-later
#include "reader3ds_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Checks a scene read from a 3DS file for inner consistency and follows what the reader appends to
// its log. expectWellFormed walks the scene's arrays and hands meshes and nodes to helpers, which
// test that names end inside their buffers, that pointers are set exactly when counts are
// positive, and that face indices stay below the vertex count. LogWatch remembers a byte position
// in the log, so it must be constructed before the read whose output is wanted.
constexpr const char* kLogName = "program.log";

// Opening at the end makes tellg the size; a log that does not exist yet counts as 0 bytes.
size_t fileSize(const char* path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return in ? size_t(in.tellg()) : 0;
}

// memchr stays within `capacity`, so an unterminated name is reported without reading past its
// buffer.
void expectName(const char* name, size_t capacity) {
  EXPECT_NE(std::memchr(name, 0, capacity), nullptr) << "name without terminator";
}

// A failed ASSERT leaves only this helper; the caller goes on with its next track.
void expectTrack(const Track3ds& track, int valuesPerKey) {
  EXPECT_EQ(track.valuesPerKey, valuesPerKey);
  ASSERT_GE(track.keyCount, 0);
  EXPECT_EQ(track.keyCount > 0, track.headers != nullptr);
  EXPECT_EQ(track.keyCount > 0, track.values != nullptr);
}

void expectMesh(const Mesh3ds& mesh) {
  expectName(mesh.name, kName3ds);
  expectName(mesh.firstMaterial, kName3ds);
  ASSERT_GE(mesh.vertexCount, 0);
  ASSERT_GE(mesh.faceCount, 0);
  EXPECT_EQ(mesh.vertexCount > 0, mesh.vertices != nullptr);
  // Mapping is all or nothing: either no texels or exactly one per vertex.
  EXPECT_TRUE(mesh.texelCount == 0 || mesh.texelCount == mesh.vertexCount) << mesh.texelCount;
  EXPECT_EQ(mesh.texelCount > 0, mesh.texels != nullptr);
  // Three indices per face, and the first bad one ends the loop, so a broken mesh gives one
  // message.
  for (int i = 0; i < 3 * mesh.faceCount; ++i) ASSERT_LT(int(mesh.faces[i]), mesh.vertexCount) << "face index";
}

void expectObjectNode(const ObjectNode3ds& node) {
  expectName(node.listName, sizeof node.listName);
  expectName(node.parentName, sizeof node.parentName);
  expectTrack(node.position, 3);
  expectTrack(node.rotation, 4);
  expectTrack(node.scale, 3);
  EXPECT_EQ(node.morph.keyCount > 0, node.morph.objectNames != nullptr);
  for (int k = 0; k < node.morph.keyCount; ++k) expectName(node.morph.objectNames[k], kName3ds);
}

void expectLightNode(const LightNode3ds& node) {
  expectName(node.name, kName3ds);
  expectName(node.targetParentName, sizeof node.targetParentName);
  expectTrack(node.position, 3);
  expectTrack(node.color, 3);
  expectTrack(node.hotspot, 1);
  expectTrack(node.falloff, 1);
  expectTrack(node.roll, 1);
  expectTrack(node.target, 3);
}

void expectCameraNode(const CameraNode3ds& node) {
  expectName(node.name, kName3ds);
  expectName(node.targetParentName, sizeof node.targetParentName);
  expectTrack(node.position, 3);
  expectTrack(node.fov, 1);
  expectTrack(node.roll, 1);
  expectTrack(node.target, 3);
}

}  // namespace

LogWatch::LogWatch() : seen_(fileSize(kLogName)) {}

std::string LogWatch::fresh() {
  std::ifstream in(kLogName, std::ios::binary);
  in.seekg(std::streamoff(seen_));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Moving on by what was read makes the next call start behind it; a missing log reads as empty
  // and moves nothing.
  seen_ += text.size();
  return text;
}

std::string badChunkText(int id, size_t offset) {
  char text[64];
  // Id 0x4D4D at offset 6 gives "bad chunk 0x4D4D at offset 6 ", trailing blank included.
  std::snprintf(text, sizeof text, "bad chunk 0x%04X at offset %i ", id, int(offset));
  return text;
}

void expectWellFormed(const Scene3ds& scene) {
  for (int i = 0; i < scene.materialCount; ++i) expectName(scene.materials[i].textureMap, 256);
  for (int i = 0; i < scene.meshCount; ++i) expectMesh(scene.meshes[i]);
  for (int i = 0; i < scene.objectNodeCount; ++i) expectObjectNode(scene.objectNodes[i]);
  for (int i = 0; i < scene.omniNodeCount; ++i) expectLightNode(scene.omniNodes[i]);
  for (int i = 0; i < scene.spotNodeCount; ++i) expectLightNode(scene.spotNodes[i]);
  for (int i = 0; i < scene.cameraNodeCount; ++i) expectCameraNode(scene.cameraNodes[i]);
}
