// SPDX-License-Identifier: GPL-2.0-or-later
// Animated character models: a vertex-animated mesh read from a character
// model file, one complete mesh per animation frame, shown one whole frame at
// a time (no blending between frames).
//
// The file (binary, little-endian, no padding): the magic 'H' '9' 'r' 0, the
// frame count F (uint32, not 0), then F self-contained frames, each V and T
// (uint32), V x (x, y, z) float32 positions, V x (s, t) float32 texture
// coordinates and T x 3 uint32 vertex indices. V and T may differ between
// frames.
//
// Lifecycle: loadAnimCharModel (every frame converted to ready-to-draw arrays
// with per-vertex normals) -> setFrame() + draw() each shown frame (material
// and world matrix set by the scene) -> releaseAnimCharModel. The model owns
// its frames and their arrays.
#pragma once

struct ModelFrame {
  int vertexCount;
  int triangleCount;
  float* positions;  // vertexCount x (x, y, z, 1)
  float* normals;    // vertexCount x (x, y, z, 0): 16-byte stride; unit or zero
  float* texCoords;  // vertexCount x (s, t)
  unsigned* indices;  // triangleCount x 3
};

struct AnimCharModel {
  int frameCount;
  ModelFrame* frames;
  int currentFrame;  // the frame draw() shows; 0 after loading
  float boxMin[3];   // over every vertex of every frame
  float boxMax[3];

  // The six floats boxMin then boxMax.
  void boundingBox(float box[6]) const;
  // currentFrame = |truncate(frame)| mod frameCount: -3.7 selects frame 3.
  void setFrame(float frame);
  // Draws currentFrame with one indexed call over its arrays.
  void draw() const;
};

// Reads a model file (opened like every data file). Fatal, with the file
// still open: "Cannot open !" when it cannot be opened, "Read error !" when
// it is shorter than its counts require (checked before anything is
// allocated for them), "Format error !" for a wrong magic, "No frames !" for
// F = 0, "Faces out of range, model is fucked!" for a triangle index not below
// its frame's vertex count.
AnimCharModel* loadAnimCharModel(const char* fileName);
// Frees every frame's arrays, the frame table and the record; null is ignored.
void releaseAnimCharModel(AnimCharModel* model);
