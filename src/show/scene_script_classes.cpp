// SPDX-License-Identifier: GPL-2.0-or-later
// The scene-script classes of the scene itself: engine, shadow parameters,
// fog, by-name switches, camera events and lens flares.
#include "core/fatal_error.h"
#include "layer/layer.h"
#include "parse/parse.h"
#include "show/scene_script_local.h"

namespace {

// Shared by the four by-name classes, which differ only in `kind`. The name is released here once
// addNameFlag has had it; the ranges are handed on and not released here.
void readNameFlag(const ScriptBlock& b, int kind) {
  char* name = scriptString(b, "name", 1);
  FrameRange* ranges = readFrameRanges(b);
  addNameFlag(kind, name, ranges);
  releaseScriptString(name);
}

}  // namespace

// readBlock lets no other class run before this one, so beginScene has been called by the time
// another block adds to the layer.
void readEngineClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  char* emitter = scriptString(b, "shadowemiter", 0);
  char* camera = scriptString(b, "cameraname", 0);
  const float frameLoop = scriptFloat(b, "frameloop", 0);
  const int shadowRender = scriptFlag(b, "shadowrender");
  const int clearBack = scriptFlag(b, "clearback");
  float color[3];
  scriptVector(b, "clearcolor", 0, color);
  for (float& c : color) c = clampUnit(c);
  // A missing frame loop reads as 0 and fails here too.
  if (!(frameLoop > 1.0f)) scriptBadValue(__LINE__, __FILE__, b, "frameloop", "a number of frames above 1");
  beginScene(filename, emitter, camera, frameLoop, shadowRender, clearBack, color[0], color[1], color[2]);
  const char* cameraKey = Parser::keyPlace("\"cameraname\"", b.text, b.length);
  // The line is worked out now because readSceneScript frees the text after the last block.
  // Without a camera key, the start of the block stands in.
  currentLayer()->cameraLine = ReadingFile::lineAt(cameraKey != nullptr ? cameraKey : b.text);
  releaseScriptString(filename);
  releaseScriptString(emitter);
  releaseScriptString(camera);
}

void readShadowParasClass(const ScriptBlock& b) {
  const float slopeScale = scriptFloat(b, "DepthSlopeScale", 1);
  // The bias is cut to a whole number: 2.9 gives 2.
  const int slopeBias = truncateValue(scriptFloat(b, "DepthSlopeBias", 1));
  const float alphaBias = scriptFloat(b, "AlphaBias", 1);
  const float nearPlane = scriptFloat(b, "EmiterNearPlane", 1);
  const float farPlane = scriptFloat(b, "EmiterFarPlane", 1);
  const float fov = scriptFloat(b, "EmiterFOV", 1);
  // Each range as what passes, so that not a number passes none.
  if (!(alphaBias >= 0.0f && alphaBias <= 1.0f)) scriptBadValue(__LINE__, __FILE__, b, "AlphaBias", "0 to 1");
  if (!(nearPlane >= 1.0f)) scriptBadValue(__LINE__, __FILE__, b, "EmiterNearPlane", "1 or more");
  // Checked after the near plane, which is its lower limit: with near at 5, a far plane of 5
  // passes and 4.9 is refused.
  if (!(farPlane >= nearPlane)) scriptBadValue(__LINE__, __FILE__, b, "EmiterFarPlane", "at least EmiterNearPlane");
  if (!(fov >= 1.0f && fov <= 180.0f)) scriptBadValue(__LINE__, __FILE__, b, "EmiterFOV", "1 to 180 degrees");
  // The field of view goes before the two planes here, unlike the order they are read in.
  setShadowParas(slopeScale, slopeBias, alphaBias, fov, nearPlane, farPlane);
}

// Distances and color are passed on as read: nothing is clamped or refused here, and a missing
// distance reads as 0.
void readFogClass(const ScriptBlock& b) {
  const float nearPlane = scriptFloat(b, "near", 0);
  const float farPlane = scriptFloat(b, "far", 0);
  float color[3];
  scriptVector(b, "color", 0, color);
  setLayerFog(nearPlane, farPlane, color[0], color[1], color[2]);
}

// readBlock reaches these through kClasses by class name, so a new switch needs an entry there as
// well as a kind of its own.
void readHideByNameClass(const ScriptBlock& b) { readNameFlag(b, kNameFlagHide); }
void readNoLightByNameClass(const ScriptBlock& b) { readNameFlag(b, kNameFlagNoLight); }
void readNoShadowByNameClass(const ScriptBlock& b) { readNameFlag(b, kNameFlagNoShadow); }
void readDisableLightClass(const ScriptBlock& b) { readNameFlag(b, kNameFlagDisableLight); }

// Takes the same two keys as the by-name switches, but addCameraEvent wants the ranges first. Each
// block adds one event.
void readCameraEventClass(const ScriptBlock& b) {
  char* name = scriptString(b, "name", 1);
  FrameRange* ranges = readFrameRanges(b);
  addCameraEvent(ranges, name);
  releaseScriptString(name);
}

void readFlareClass(const ScriptBlock& b) {
  char* name = scriptString(b, "name", 0);
  float origin[3], color[3];
  scriptVector(b, "origin", 0, origin);
  scriptVector(b, "color", 0, color);
  for (float& c : color) c = clampUnit(c);
  // Black counts as not given and turns white. The test follows the clamp, so (-1, 0, 0) becomes
  // black first and then white; the particle class tests before its clamp and keeps that color
  // black.
  if (allZero(color)) color[0] = color[1] = color[2] = 1.0f;
  const int falloff = scriptFlag(b, "falloff");
  const int addMode = scriptFlag(b, "addmode");
  const int lightColor = scriptFlag(b, "lightcolor");
  FrameRange* ranges = readFrameRanges(b);
  addFlare(name, origin, color, falloff, addMode, lightColor, ranges);
  releaseScriptString(name);
}
