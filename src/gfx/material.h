// SPDX-License-Identifier: GPL-2.0-or-later
// Material: everything needed to draw a surface, and its description
// ("texinfo") in the data files.
//
// A material has up to two textures, a base texture on unit 0 and a
// sphere-mapped environment texture on unit 1, each one picture or a frame
// list (".ANI"), plus colours, alpha, blend factors, the alpha rule for its
// textures' alpha channel, wire-frame and culling behaviour and an optional
// animated texture matrix. Its description is a TexInfo record, read from and
// appended to texinfo files, blocks of the data-file syntax keyed by the
// material's name.
// Lifecycle: constructed with defaults -> described (by its creator and/or
// syncTexinfo) -> load() references textures -> apply()/update()/sortKey()/
// equals() any number of times -> unload() releases them -> freed by the owner.
// Times are the owner's animation clock in frames.
#pragma once

#include <cstdio>

#include "gfx/texture_cache.h"

constexpr int TEX_ANIM_LINEAR = 1;
constexpr int TEX_ANIM_SINE = 2;

// The part of a material a texinfo block describes; read, written and
// copied as one unit. Field names are the keys of the file.
struct TexInfo {
  char MatName[128];
  char BaseName[256];
  char EnviName[256];
  int Textured, EnvMapped, Repeat, MipMap, WireFrame, Animated, EnvADD;
  float Ambient[3], Diffuse[3], Specular[3];  // 0..1
  float Alpha;                                // 0..1
  unsigned SourceAlpha, DestAlpha;            // GL blend factors
  int AlphaCalc;                              // TEX_SOLID, TEX_STENCIL, TEX_CLRBLEND1
  int textureWidth, textureHeight;            // of the base texture, set by load()
  int AnimType;                               // TEX_ANIM_LINEAR, TEX_ANIM_SINE, 0: none
  float BaseRotAngle;                         // radians
  float BaseRotAxis[3];
  float DeltaRotAngle;
  float DeltaRotAxis[3];
  float BaseScale[3], DeltaScale[3];
  float BaseTrans[3], DeltaTrans[3];
  float FrameFactor;
};

class Material : public TexInfo {
 public:
  Material();

  void resetToDummy();
  // mode 2: take the values of the file's block for MatName (the last
  // block when MatName is empty); mode 1: append a block for MatName when
  // the file has none, unless the file's folder is read-only or the block
  // cannot be written whole (a full disk): then the file stays as it was,
  // the log says so and the material keeps its values. Any other failure
  // to open it is fatal "Cannot open texinfo file for update !".
  void syncTexinfo(const char* path, int mode);
  void writeTexinfo(FILE* file) const;
  void load();
  void unload();
  void update(float time);
  void apply(float time);
  unsigned sortKey(float time);
  int equals(Material* other, float time, float otherTime);

  // Runtime state, never in a texinfo file.
  int baseAnimated = 0, enviAnimated = 0;
  unsigned* baseFrames = nullptr;
  int baseFrameCount = 0;
  unsigned* enviFrames = nullptr;
  int enviFrameCount = 0;
  unsigned BaseBind = 0, EnviBind = 0;  // GL textures in use now
  int opaque = 0;   // writes depth and may be culled
  int stencil = 0;  // opaque cut-out drawn with the alpha test
  int frameCopy = 0;  // 1: the texture is copied from a rendered frame, alpha and all
  int pictureAlpha = 0;  // 1: a texture keeps its picture's own alpha (GlDriver::keepsPictureAlpha)

  // Every fragment a lit mesh draws with this material has alpha exactly
  // 1, so its "source alpha, one minus source alpha" blend gives the
  // fragment unchanged and can be left off: the frame is the same, without
  // reading it back.
  bool drawsFullAlpha() const;

 private:
  float animationPhase(float time) const;
  void applyTextureMatrix(float phase) const;
  void applyTextured() const;
  void applyUntextured() const;
  void applyBlendAndDepth() const;
  void notePictureAlpha(unsigned texture, const unsigned* frames, int frameCount);
  void applyCullingAndPolygonMode() const;
};

// A new loaded material showing one picture as it is: no mipmaps, alpha 1,
// ordinary blending. For flares, the font and other overlay pictures.
Material* createPictureMaterial(const char* picture, int repeat, int alphaCalc);
// Fills `m` with that description without loading it, for callers that
// change a field or two (blending, alpha) before the load.
void describePictureMaterial(Material* m, const char* picture, int repeat, int alphaCalc);

// Reads the texinfo file's blocks for `name` (every block when name is
// empty) into `record`; the last matching block wins. 1 when one matched,
// 0 when none did or the file cannot be opened.
int readTexinfo(const char* path, const char* name, TexInfo* record);
// Writes one block in the texinfo format.
void writeTexinfo(FILE* file, const TexInfo& record);
// Appends one block to the texinfo file at `path` (made when missing), whole
// or not at all: when a write, the flush or the close fails (a full disk)
// the file is put back as it was, cut to its old length or removed when
// this made it, and false comes back with the errno in `error`. A file that
// cannot be opened is fatal "Cannot open texinfo file for update !".
bool appendTexinfo(const char* path, const TexInfo& record, int* error);

// A frame list file: its "MatFrames" count and the "Frame0"... picture
// names (tracked strings in a tracked array, released with
// freeMatFrames). Null when the file cannot be opened.
char** readMatFrames(const char* path, int* count);
void freeMatFrames(char** names, int count);
