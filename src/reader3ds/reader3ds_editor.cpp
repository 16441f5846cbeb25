// SPDX-License-Identifier: GPL-2.0-or-later
// The editor section (0x3D3D): materials and named objects, each of which
// holds a triangle mesh, a light or a camera under the object's name, and
// the solid background colour.
#include <cmath>
#include <cstring>

#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

// 0x4610: the target, hotspot and falloff; its own sub-chunks (roll,
// shadows, projector) are not used.
bool readSpot(Context& ctx, const Chunk& chunk, Light3ds* light) {
  FieldReader fields(ctx, chunk);
  light->isSpot = 1;
  return fields.floats(light->target, 3) && fields.f32(&light->hotspot) && fields.f32(&light->falloff);
}

bool readLightPart(Context& ctx, const Chunk& part, Light3ds* light, bool* haveLinear) {
  FieldReader fields(ctx, part);
  if (isColorChunk(part.id)) return readColor(ctx, part, light->color, haveLinear);
  switch (part.id) {
    case kSpot: return readSpot(ctx, part, light);
    case kLightAttenuation: light->attenuationOn = 1; return true;
    case kLightOuterRange: return fields.f32(&light->outerRange);
    default: return true;
  }
}

bool readLight(Context& ctx, const Chunk& chunk, const char* name, SceneBuild& scene) {
  Light3ds light{};
  std::strcpy(light.name, name);
  FieldReader fields(ctx, chunk);
  if (!fields.floats(light.position, 3)) return false;
  bool haveLinear = false;
  ChildWalker walker(ctx, chunk, fields.position());
  Chunk part;
  while (walker.next(&part))
    if (!readLightPart(ctx, part, &light, &haveLinear)) return false;
  if (ctx.failed) return false;
  (light.isSpot ? scene.spots : scene.omnis).push_back(light);
  return true;
}

// The lens in millimetres becomes a field of view in degrees the way the
// editor does it: 2400 / lens, with a lens of (almost) zero taken as 45.
float fovFromLens(float lens) { return std::fabs(double(lens)) < 1e-8 ? 45.0f : 2400.0f / lens; }

bool readCamera(Context& ctx, const Chunk& chunk, const char* name, SceneBuild& scene) {
  Camera3ds camera{};
  std::strcpy(camera.name, name);
  FieldReader fields(ctx, chunk);
  float lens;
  if (!fields.floats(camera.position, 3) || !fields.floats(camera.target, 3) || !fields.f32(&camera.roll) ||
      !fields.f32(&lens))
    return false;
  camera.fov = fovFromLens(lens);
  ChildWalker walker(ctx, chunk, fields.position());
  Chunk part;
  while (walker.next(&part)) {
    FieldReader ranges(ctx, part);
    if (part.id == kCameraRanges && !(ranges.f32(&camera.nearRange) && ranges.f32(&camera.farRange))) return false;
  }
  if (ctx.failed) return false;
  scene.cameras.push_back(camera);
  return true;
}

bool readNamedObject(Context& ctx, const Chunk& chunk, SceneBuild& scene) {
  char name[kName3ds];
  FieldReader fields(ctx, chunk);
  if (!fields.string(name, kName3ds)) return false;
  ChildWalker walker(ctx, chunk, fields.position());
  Chunk part;
  while (walker.next(&part)) {
    bool ok = true;
    if (part.id == kTriangleMesh) ok = readMesh(ctx, part, name, scene);
    if (part.id == kLight) ok = readLight(ctx, part, name, scene);
    if (part.id == kCamera) ok = readCamera(ctx, part, name, scene);
    if (!ok) return false;
  }
  return !ctx.failed;
}

// 0x1200: the solid background's colour sub-chunks.
bool readBackground(Context& ctx, const Chunk& chunk, SceneBuild& scene) {
  bool haveLinear = false;
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk child;
  while (walker.next(&child)) {
    if (!isColorChunk(child.id)) continue;
    if (!readColor(ctx, child, scene.background, &haveLinear)) return false;
    scene.haveBackground = true;
  }
  return !ctx.failed;
}

}  // namespace

bool readEditor(Context& ctx, const Chunk& editor, SceneBuild& scene) {
  ChildWalker walker(ctx, editor, editor.data);
  Chunk part;
  while (walker.next(&part)) {
    bool ok = true;
    if (part.id == kMaterial) ok = readMaterial(ctx, part, scene);
    if (part.id == kNamedObject) ok = readNamedObject(ctx, part, scene);
    if (part.id == kSolidBackground) ok = readBackground(ctx, part, scene);
    if (part.id == kUseSolidBackground) scene.useBackground = true;
    if (!ok) return false;
  }
  return !ctx.failed;
}

}  // namespace reader3ds
