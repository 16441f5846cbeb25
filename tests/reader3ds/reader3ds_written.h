// SPDX-License-Identifier: GPL-2.0-or-later
// Scenes written by lib3ds's own writer for what the real test files lack.
// Each returns the file's bytes; the writer works through a file in the
// current folder, so call these inside a ScratchDir.
#pragma once

#include <string>

struct Lib3dsFile;

// Names and values the content tests check, in one place.
namespace written3ds {
constexpr float kTransparency = 0.25f;
constexpr float kCameraFov = 60.0f;
constexpr float kHotspot = 120.0f;
constexpr float kFalloff = 130.0f;
constexpr float kOuterRange = 250.0f;
// A closed tetrahedron wound outwards (counter-clockwise seen from outside).
constexpr float kTetraPoints[4][3] = {{5, -2, 3}, {7, -2, 3}, {5, 0, 3}, {5, -2, 5}};
constexpr int kTetraFaces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
}  // namespace written3ds

// Materials "Wood" (texture and specular maps, transparency) and "Glow"
// (additive); meshes "Box" (two material groups), "Child", "Leaf", "Mirror"
// (a matrix of negative determinant, without node); camera
// "Cam"; omni "Lamp" (attenuation, outer range); spot "Spot". Nodes: "Box";
// dummies "$$$DUMMY" with instances "left" and "right" (right hangs from
// left); "Child" under left, "Leaf" under right; camera "Cam" with target;
// omni "Lamp"; spot "Spot" with target. "Box" has a morph track (added to
// the bytes after saving: lib3ds does not write morph tracks) with keys
// "Box", "Child", "Leaf".
std::string writtenFullScene();
// Two copies of written3ds::kTetraPoints and kTetraFaces: "Turned" under a
// mesh matrix that turns, stretches, mirrors and moves (negative
// determinant), "Upright" under the same matrix without the mirror.
// lib3ds's writer stores the mirrored copy's points mirrored and its reader
// mirrors them back.
std::string writtenMirrorScene();
// Meshes whose mapping counts differ from their vertex counts: "Short"
// (4 vertices, 3 mapping coordinates) and "Long" (3 vertices, 5).
std::string writtenMappingScene();

// Saves `file` with lib3ds to a scratch file and returns its bytes; frees
// `file`.
std::string saveWithLib3ds(Lib3dsFile* file);
// lib3ds's reading of `bytes` (valid files only: lib3ds is unsafe on
// damaged ones); free with lib3ds_file_free.
Lib3dsFile* loadWithLib3ds(const std::string& bytes);
