// SPDX-License-Identifier: GPL-2.0-or-later
// The scene-script classes of particle systems, tentacle sets and animated
// characters: their keys in reading order, defaults and limits.
#include "core/fatal_error.h"
#include "effects/particles.h"
#include "layer/layer.h"
#include "show/scene_script_local.h"

namespace {

// "SystemType": rounded; anything but 1, 2 or 3 is the coasting kind 0.
int systemTypeOf(float value) {
  // Rounded before the test: 2.6 gives kind 3, while 3.6 gives 4 and so falls back to 0.
  const int type = roundValue(value);
  return type >= 1 && type <= 3 ? type : 0;
}

}  // namespace

void readParticleClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  // Cut before the check further down, so 0.9 becomes 0 and is refused.
  const int number = truncateValue(scriptFloat(b, "number", 1));
  // Starts zeroed, so a field not set below is 0.
  ParticleParams p{};
  scriptVector(b, "origin", 0, p.origin);
  scriptVector(b, "velocity", 0, p.velocity);
  scriptVector(b, "noise", 0, p.noise);
  scriptVector(b, "color", 0, p.color);
  // Black means "not given": white, before the clamp, so (-1, 0, 0) stays black.
  if (allZero(p.color)) p.color[0] = p.color[1] = p.color[2] = 1.0f;
  for (float& c : p.color) c = clampUnit(c);
  // A missing lifetime reads as 0 and is raised to 0.001, as is the size, so both stay above zero.
  p.lifetime = atLeast(scriptFloat(b, "lifetime", 0), 0.001f);
  p.speed = scriptFloat(b, "speed", 0);
  p.size = atLeast(scriptFloat(b, "size", 0), 0.001f);
  char* emitter = scriptString(b, "emitername", 0);
  const int itemVelocity = scriptFlag(b, "itemvelocity");
  p.systemType = systemTypeOf(scriptFloat(b, "SystemType", 0));
  p.force = scriptFloat(b, "force", 0);
  scriptVector(b, "gravity", 0, p.gravity);
  // No gravity given means straight down the z axis. This has to come before the scaling, since a
  // zero vector has no direction to keep.
  if (allZero(p.gravity)) p.gravity[2] = -1.0f;
  // Only the direction survives: (0, 0, -5) becomes (0, 0, -1).
  scaleToUnit(p.gravity);
  scriptVector(b, "bplane0", 0, p.bplane0);
  scriptVector(b, "bplane1", 0, p.bplane1);
  scriptVector(b, "bplane2", 0, p.bplane2);
  if (number < 1) scriptBadValue(__LINE__, __FILE__, b, "number", "1 or more (rounded)");
  FrameRange* ranges = readFrameRanges(b);
  // `p` is a local and ends with this function, so its address is good only during the call.
  addParticleSystem(filename, &p, number, emitter, itemVelocity, ranges);
  releaseScriptString(filename);
  releaseScriptString(emitter);
}

void readTackleClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  PlacementKeys place{};
  readPlacementKeys(b, &place);
  int segments = truncateValue(scriptFloat(b, "segments", 1));
  // Out of range falls back to the smallest count, not to the nearest limit: 2000 segments give 3,
  // not 1024. The tackles below work the same way, with 1.
  if (segments < 3 || segments > 1024) segments = 3;
  int tackles = truncateValue(scriptFloat(b, "tackles", 1));
  if (tackles < 1 || tackles > 1024) tackles = 1;
  float tcScale = scriptFloat(b, "tcScale", 0);
  // Zero stands for not given, so a script cannot ask for a scale of 0; a negative one passes.
  if (tcScale == 0.0f) tcScale = 1.0f;
  const float tcWildness = scriptFloat(b, "tcWildness", 0);
  int tcSteps = roundValue(scriptFloat(b, "tcSteps", 0));
  // Tested after rounding, so 0.4 also counts as not given and gives 10. A negative count such as
  // -3 is then raised to 1.
  if (tcSteps == 0) tcSteps = 10;
  if (tcSteps < 1) tcSteps = 1;
  const float tcAngleWid = scriptFloat(b, "tcAngleWid", 0);
  float tcRingSize = scriptFloat(b, "tcRingSize", 0);
  // Catches negative sizes as well as a missing one: -2 gives 1, while 0.002 is kept.
  if (tcRingSize <= 0.001f) tcRingSize = 1.0f;
  FrameRange* ranges = readFrameRanges(b);
  addTackle(filename, segments, tackles, place.origin, place.angle, place.axis, place.scale, place.emitterName, tcScale,
            tcWildness, tcSteps, tcAngleWid, tcRingSize, ranges);
  releaseScriptString(filename);
  releasePlacementKeys(&place);
}

void readAnimCharClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  char* modelName = scriptString(b, "modelname", 1);
  PlacementKeys place{};
  readPlacementKeys(b, &place);
  const float begFrame = scriptFloat(b, "begframe", 0);
  float frameLoop = scriptFloat(b, "frameloop", 0);
  // Just an exact 0 is replaced; other values pass unchecked, unlike the engine block's frame
  // loop, which must be above 1.
  if (frameLoop == 0.0f) frameLoop = 1.0f;
  float frameScale = scriptFloat(b, "framescale", 0);
  if (frameScale == 0.0f) frameScale = 1.0f;
  FrameRange* ranges = readFrameRanges(b);
  addAnimChar(filename, modelName, place.origin, place.angle, place.axis, place.scale, place.emitterName, begFrame,
              frameLoop, frameScale, ranges);
  // The strings and the placement are released only after addAnimChar has used them; the ranges
  // are handed on and not released here.
  releaseScriptString(filename);
  releaseScriptString(modelName);
  releasePlacementKeys(&place);
}
