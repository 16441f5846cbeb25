// SPDX-License-Identifier: GPL-2.0-or-later
// The 3DS reader: a .3ds scene file becomes a Scene3ds, a database of plain
// records the scene player builds its own model from. Everything about
// chunks and file layout stays in the reader.
//
// The file is outside input. The reader checks every chunk length against
// its parent chunk and the end of the data, bounds nesting depth and every
// count by the bytes left, checks face indices against the vertex count and
// material-group face indices against the face count, and checks the node
// hierarchy for missing and circular parents. Whatever is wrong, it logs
// one line naming the chunk id and file offset, and the read fails: the
// caller then ends the program with its own message. It never reads
// outside the data.
//
// Lifecycle: read3dsFile/read3dsMemory build the database (all allocations
// through the tracker); the scene player keeps it until its destruction and
// frees it with freeScene3ds.
//
// Names are kept as the file spells them (at most 63 characters, the 3DS
// limit is 10 for objects and 16 for materials). Positions and vectors are
// in the file's Z-up world. Angles as noted per field. A mesh whose matrix
// has a negative determinant (a mirrored copy) has its points mirrored
// across the mesh's local YZ plane, M * scale(-1, 1, 1) * M^-1, so that
// taking them through the inverse mesh matrix does not mirror the part;
// its faces and matrix stay as stored.
//
// Every list (materials, omnis, spots, meshes, cameras, each kind of node)
// is in file order, and keys are in file order as read. A material without
// a colour chunk has the editor's default (ambient and diffuse 0.588235,
// specular 0.898039); where a colour comes both gamma-corrected and linear,
// the linear one counts. A mapping longer than the vertex list is cut to
// it; a shorter one is dropped (texelCount 0). Node ids are the 0xB030
// chunk's, or the node's place among all nodes; the first node with an id
// answers for it. A camera or spot node without a target node of its name
// has an empty target track and target parent name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/splines.h"

constexpr int kName3ds = 64;

// One keyframe track: the flag word, and per key its header and value.
// valuesPerKey: 3 for position/scale/colour/target tracks (x, y, z or r, g, b),
// 1 for fov/roll/hotspot/falloff tracks, 4 for rotation tracks (angle in
// radians, then the axis as read).
struct Track3ds {
  int flags;
  int keyCount;               // 0: the node has no such track
  SplineKeyHeader* headers;   // keyCount entries
  float* values;              // keyCount * valuesPerKey floats
  int valuesPerKey;
};

// Morph keys name the mesh shape to take at each key.
struct MorphTrack3ds {
  int flags;
  int keyCount;
  SplineKeyHeader* headers;
  char (*objectNames)[kName3ds];  // keyCount names
};

struct Material3ds {
  char name[kName3ds];
  float ambient[3], diffuse[3], specular[3];  // 0..1
  float transparency;                         // 0..1 as stored (chunk 0xA050)
  int additive;                               // chunk 0xA083 present
  char textureMap[256];                       // 0xA200's file name, or empty
  char specularMap[256];                      // 0xA204's file name, or empty
};

struct Light3ds {
  char name[kName3ds];
  int isSpot;
  float position[3];
  float color[3];
  int attenuationOn;  // chunk 0x4625 present
  float outerRange;   // chunk 0x465A
  // spots only (chunk 0x4610)
  float target[3];
  float hotspot;  // degrees
  float falloff;  // degrees
};

struct Mesh3ds {
  char name[kName3ds];
  int vertexCount;
  float* vertices;     // 3 per vertex
  int texelCount;      // 0, or vertexCount
  float* texels;       // 2 per vertex (u, v), or null
  int faceCount;
  uint16_t* faces;     // 3 vertex indices per face, each below vertexCount
  uint16_t* faceFlags; // one per face
  float matrix[4][3];  // X axis, Y axis, Z axis, origin
  int hasMaterialGroup;
  char firstMaterial[kName3ds];  // the first material group's material
};

struct Camera3ds {
  char name[kName3ds];
  float position[3];
  float target[3];
  float roll;  // degrees
  float fov;   // degrees, from the lens
  float nearRange, farRange;
};

// Object and dummy nodes (keyframer chunk 0xB002).
struct ObjectNode3ds {
  char listName[2 * kName3ds + 1];  // name, or name "." instance; "$$$DUMMY" for dummies
  char name[kName3ds];
  char instance[kName3ds];
  char parentName[2 * kName3ds + 1];  // the parent's list name; empty for a root
  float pivot[3];
  Track3ds position, rotation, scale;
  MorphTrack3ds morph;
};

// Omni light nodes (0xB005) and spot light nodes (0xB007).
struct LightNode3ds {
  char name[kName3ds];
  char parentName[2 * kName3ds + 1];
  int isSpot;
  Track3ds position, color;
  Track3ds hotspot, falloff, roll;  // spots
  char targetParentName[2 * kName3ds + 1];
  Track3ds target;  // spots: the target node's (0xB006) position track
};

// Camera nodes (0xB003) with their target nodes (0xB004).
struct CameraNode3ds {
  char name[kName3ds];
  char parentName[2 * kName3ds + 1];
  Track3ds position, fov, roll;
  char targetParentName[2 * kName3ds + 1];
  Track3ds target;
};

struct Scene3ds {
  int materialCount;
  Material3ds* materials;
  int omniCount;
  Light3ds* omnis;
  int spotCount;
  Light3ds* spots;
  int meshCount;
  Mesh3ds* meshes;
  int cameraCount;
  Camera3ds* cameras;
  int objectNodeCount;
  ObjectNode3ds* objectNodes;
  int omniNodeCount;
  LightNode3ds* omniNodes;
  int spotNodeCount;
  LightNode3ds* spotNodes;
  int cameraNodeCount;
  CameraNode3ds* cameraNodes;
  // The editor's solid background (0x1200), when the file switches it on
  // (0x1201): the colour the scene is meant to be seen against.
  int hasBackground;
  float background[3];
};

// Null when the file cannot be read or is damaged (the reason is logged,
// and written to `why` when it is given).
Scene3ds* read3dsFile(const char* path, char* why = nullptr, int whySize = 0);
Scene3ds* read3dsMemory(const unsigned char* data, size_t size, char* why = nullptr, int whySize = 0);
void freeScene3ds(Scene3ds* scene);

// Lookups by exact name; null when absent. Object nodes are looked up by
// their list name.
const Material3ds* findMaterial3ds(const Scene3ds& scene, const char* name);
const Mesh3ds* findMesh3ds(const Scene3ds& scene, const char* name);
const ObjectNode3ds* findObjectNode3ds(const Scene3ds& scene, const char* listName);
