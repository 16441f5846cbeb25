// SPDX-License-Identifier: GPL-2.0-or-later
// Materials of the editor section (0xAFFF): name, the three colours,
// transparency, the additive switch and the two map file names.
#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

// The colours a material has when its file leaves them out, the same as the
// editor's default material.
constexpr float kDefaultAmbientDiffuse = 0.588235f;
constexpr float kDefaultSpecular = 0.898039f;

void setGray(float rgb[3], float value) { rgb[0] = rgb[1] = rgb[2] = value; }

// The linear flag starts false on each call, so a linear ambient colour has no say over the
// diffuse one. Without a colour sub-chunk, rgb keeps the default readMaterial put there.
bool readColorWrapper(Context& ctx, const Chunk& chunk, float rgb[3]) {
  bool haveLinear = false;
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk child;
  while (walker.next(&child))
    if (isColorChunk(child.id) && !readColor(ctx, child, rgb, &haveLinear)) return false;
  // The walker stops with false at the end of the chunk and on damage alike; only ctx.failed tells
  // the two apart.
  return !ctx.failed;
}

// 0xA050 holds its percentage as an int16 (0x0030) or a float (0x0031); the
// value is kept as stored, sign included.
bool readPercentWrapper(Context& ctx, const Chunk& chunk, float* value) {
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk child;
  while (walker.next(&child)) {
    FieldReader fields(ctx, child);
    // The integer form counts whole percents: 50 becomes 0.5 and -25 becomes -0.25.
    if (child.id == kPercentInt) {
      int16_t percent;
      if (!fields.i16(&percent)) return false;
      *value = float(double(percent) / 100.0);
    } else if (child.id == kPercentFloat) {
      // Stored without the division by 100, so 0.5 here equals 50 in the integer form. If both
      // forms occur, the later one stays.
      if (!fields.f32(value)) return false;
    }
  }
  return !ctx.failed;
}

// Serves both maps but takes its limit from textureMap, so specularMap must not be the smaller
// array.
bool readMapWrapper(Context& ctx, const Chunk& chunk, char* fileName) {
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk child;
  while (walker.next(&child)) {
    FieldReader fields(ctx, child);
    if (child.id == kMapFileName && !fields.string(fileName, sizeof Material3ds::textureMap)) return false;
  }
  return !ctx.failed;
}

bool readMaterialPart(Context& ctx, const Chunk& part, Material3ds* material) {
  FieldReader fields(ctx, part);
  switch (part.id) {
    case kMaterialName: return fields.string(material->name, kName3ds);
    case kMaterialAmbient: return readColorWrapper(ctx, part, material->ambient);
    case kMaterialDiffuse: return readColorWrapper(ctx, part, material->diffuse);
    case kMaterialSpecular: return readColorWrapper(ctx, part, material->specular);
    case kMaterialTransparency: return readPercentWrapper(ctx, part, &material->transparency);
    // The chunk's presence is the switch; its data is not read.
    case kMaterialAdditive: material->additive = 1; return true;
    case kTextureMap: return readMapWrapper(ctx, part, material->textureMap);
    case kSpecularMap: return readMapWrapper(ctx, part, material->specularMap);
    default: return true;
  }
}

}  // namespace

// Relies on the four colour ids being consecutive, 0x0010 to 0x0013.
bool isColorChunk(int id) { return id >= kColorFloat && id <= kLinearColorFloat; }

bool readColor(Context& ctx, const Chunk& chunk, float rgb[3], bool* haveLinear) {
  const bool linear = chunk.id == kLinearColorByte || chunk.id == kLinearColorFloat;
  // A gamma-corrected colour after a linear one is passed over unread, while a linear one
  // overwrites whatever came before it.
  if (*haveLinear && !linear) return true;
  FieldReader fields(ctx, chunk);
  if (chunk.id == kColorFloat || chunk.id == kLinearColorFloat) {
    if (!fields.floats(rgb, 3)) return false;
  } else {
    unsigned char bytes[3];
    if (!fields.bytes(bytes, 3)) return false;
    // Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2.
    for (int i = 0; i < 3; ++i) rgb[i] = 1.0f * bytes[i] / 255.0f;
  }
  *haveLinear = *haveLinear || linear;
  return true;
}

bool readMaterial(Context& ctx, const Chunk& chunk, SceneBuild& scene) {
  // Zeroed first, so parts the file omits leave empty names, no transparency and the additive
  // switch off.
  Material3ds material{};
  setGray(material.ambient, kDefaultAmbientDiffuse);
  setGray(material.diffuse, kDefaultAmbientDiffuse);
  setGray(material.specular, kDefaultSpecular);
  ChildWalker walker(ctx, chunk, chunk.data);
  Chunk part;
  while (walker.next(&part))
    if (!readMaterialPart(ctx, part, &material)) return false;
  // Damage also ends the loop above, so this keeps a half-read material out of the scene.
  if (ctx.failed) return false;
  scene.materials.push_back(material);
  return true;
}

}  // namespace reader3ds
