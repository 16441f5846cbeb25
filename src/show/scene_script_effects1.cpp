// SPDX-License-Identifier: GPL-2.0-or-later
// The scene-script classes of the sky and the generated shapes: SkyBox,
// TorusKnot and metaballs.
#include "core/fatal_error.h"
#include "layer/layer.h"
#include "show/scene_script_local.h"

namespace {

constexpr int kMaxShapeSteps = 1024;  // segments and sides the reader lets through

// Segments and sides: truncated, and 3 when out of 3..1024 (the knot itself
// refuses more than 1000 segments or 200 sides when it is first built).
int shapeSteps(float value) {
  const int steps = truncateValue(value);
  return steps < 3 || steps > kMaxShapeSteps ? 3 : steps;
}

// Below 1 (or not a number) gives the usual four balls, more than 8 is cut
// to 8, then the count is rounded.
int ballCount(float value) {
  if (!(value >= 1.0f)) value = 4.0f;
  if (value > 8.0f) value = 8.0f;
  return roundValue(value);
}

}  // namespace

void readSkyBoxClass(const ScriptBlock& b) {
  char* clouds = scriptString(b, "clouds", 0);
  char* faces[6];
  for (int i = 0; i < 6; ++i) {
    const char key[] = {'S', 't', 'e', 'x', char('0' + i), '\0'};
    faces[i] = scriptString(b, key, 1);
  }
  createSkybox(clouds, faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
  releaseScriptString(clouds);
  for (char* face : faces) releaseScriptString(face);
}

void readMetaballsClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  PlacementKeys place;
  readPlacementKeys(b, &place);
  const int balls = ballCount(scriptFloat(b, "NumOfBalls", 0));
  FrameRange* ranges = readFrameRanges(b);
  addMetaballs(filename, balls, place.origin, place.scale, place.axis, place.angle, place.emitterName, ranges);
  releasePlacementKeys(&place);
  releaseScriptString(filename);
}

void readTorusKnotClass(const ScriptBlock& b) {
  char* filename = scriptString(b, "filename", 1);
  PlacementKeys place;
  readPlacementKeys(b, &place);
  const int segments = shapeSteps(scriptFloat(b, "segments", 1));
  const int sides = shapeSteps(scriptFloat(b, "sides", 1));
  const int curveBase = truncateValue(scriptFloat(b, "curvebase", 0));
  const float curveP = scriptFloat(b, "curveP", 0);
  const float curveQ = scriptFloat(b, "curveQ", 0);
  const float curveE = scriptFloat(b, "curveE", 0);
  int lumps = truncateValue(scriptFloat(b, "lumps", 0));
  if (lumps < 0) lumps = 0;
  // radius1, radius1scl, radius2, radius2scl, twist, twistfct, twistscl,
  // lumpfct, lumpscl, rotdelta: the order the layer keeps them in.
  float animation[10];
  animation[0] = atLeast(scriptFloat(b, "radius1", 1), 0.001f);
  animation[1] = scriptFloat(b, "radius1scl", 0);
  animation[2] = atLeast(scriptFloat(b, "radius2", 1), 0.001f);
  const char* const rest[] = {"radius2scl", "twist", "twistfct", "twistscl", "lumpfct", "lumpscl", "rotdelta"};
  for (int i = 0; i < 7; ++i) animation[3 + i] = scriptFloat(b, rest[i], 0);
  FrameRange* ranges = readFrameRanges(b);
  addTorusKnot(filename, segments, sides, place.origin, place.angle, place.axis, place.scale, place.emitterName,
               curveBase, curveP, curveQ, curveE, lumps, animation, ranges);
  // The knot just made heads the list: its frames name this block.
  if (TorusKnotEffect* knot = currentLayer()->knots; knot != nullptr) knot->scriptLine = ReadingFile::lineAt(b.text);
  releasePlacementKeys(&place);
  releaseScriptString(filename);
}
