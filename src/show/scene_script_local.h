// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the scene-script reader: the block being read, the key helpers
// shared by the classes, and one reader per class.
#pragma once

#include "layer/layer.h"

// Where in a block the keys its reader looked up stand: what is left over
// is a key nobody reads (a misspelling, most likely).
struct KeysRead {
  static constexpr int kMax = 256;
  const char* places[kMax];
  int count = 0;
  bool holds(const char* place) const;
};

// A block as findBlock reports it: `text` at its '{', `length` the offset of
// its '}'. With `read` set, every key looked up is noted there.
struct ScriptBlock {
  const char* text;
  int length;
  KeysRead* read = nullptr;
};

// Warns (in the log, and on standard error in --check runs) of every key of
// the block that is not in `read`, with its file and line; `blockName`
// says which block ("TorusKnot").
void warnUnreadKeys(const ScriptBlock& b, const KeysRead& read, const char* blockName);

// Key readers over one block; `key` is the bare key name (the quotes are
// added here). Optional reads give 0, (0, 0, 0) or null when the key is
// missing or malformed.
float scriptFloat(const ScriptBlock& b, const char* key, int required);
void scriptVector(const ScriptBlock& b, const char* key, int required, float out[3]);
int scriptFlag(const ScriptBlock& b, const char* key);
// A tracked string (release with releaseScriptString) or null.
char* scriptString(const ScriptBlock& b, const char* key, int required);
void releaseScriptString(char* text);

// Ends the program with "Bad value !" for the key's value (or for the
// block, when the key is not there), saying what the value must be.
[[noreturn]] void scriptBadValue(int line, const char* file, const ScriptBlock& b, const char* key, const char* rule);

// Toward zero / half added then toward zero, kept inside int's range (a
// value that is not a number gives 0).
int truncateValue(float value);
int roundValue(float value);
float clampUnit(float value);
// Below `least` (or not a number) becomes `least`.
float atLeast(float value, float least);
bool allZero(const float v[3]);
// Scaled to unit length; the zero vector stays.
void scaleToUnit(float v[3]);

// "FrameRange_0", "FrameRange_1", ... up to the first missing, malformed or
// all-zero one; head-inserted, so in reverse key order.
FrameRange* readFrameRanges(const ScriptBlock& b);

// The placement keys of the placed effects, with their defaults applied:
// "origin", "axis" ((0,0,0) -> (1,0,0), then unit length), "scale" (zero
// components -> 1), "angle", "emitername".
struct PlacementKeys {
  float origin[3];
  float axis[3];
  float scale[3];
  float angle;
  char* emitterName;  // tracked, or null
};
void readPlacementKeys(const ScriptBlock& b, PlacementKeys* out);
void releasePlacementKeys(PlacementKeys* keys);

// One reader per class.
void readEngineClass(const ScriptBlock& b);
void readShadowParasClass(const ScriptBlock& b);
void readFogClass(const ScriptBlock& b);
void readHideByNameClass(const ScriptBlock& b);
void readNoLightByNameClass(const ScriptBlock& b);
void readNoShadowByNameClass(const ScriptBlock& b);
void readDisableLightClass(const ScriptBlock& b);
void readCameraEventClass(const ScriptBlock& b);
void readFlareClass(const ScriptBlock& b);
void readSkyBoxClass(const ScriptBlock& b);
void readParticleClass(const ScriptBlock& b);
void readMetaballsClass(const ScriptBlock& b);
void readTorusKnotClass(const ScriptBlock& b);
void readTackleClass(const ScriptBlock& b);
void readAnimCharClass(const ScriptBlock& b);
