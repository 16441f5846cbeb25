// SPDX-License-Identifier: GPL-2.0-or-later
// PLAYER_3DS import and destruction.
#include "scene/scene_player.h"

#include "glcompat/gl_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "core/log.h"
#include "gfx/material.h"
#include "reader3ds/reader3ds.h"

namespace {

// Turns the reader's database of a .3ds scene into the model that the rest of PLAYER_3DS animates
// and draws, and takes it down again. The constructor runs the import steps in a fixed order,
// because later steps look things up in what earlier ones built: meshes pick materials by name,
// and node animators are handed the finished objects, lights and cameras. Arrays and their counts
// are members shared by the steps, and the destructor walks the same counts. Failures end in
// FATAL, so no step hands a half-built result to the next.
constexpr double kRadiansPerDegree = 0.017453292519943295;

void progress(int step) { writeLog("\n PROGRAM: -- 3ds_loader_debug_[%i]", step); }

template <class T>
T** trackedArray(int count) {
  // An empty list gets a null array, which the destructor skips. Otherwise the slots come back
  // uninitialised, so callers must fill a slot before its count covers it.
  if (count <= 0) return nullptr;
  T** array = static_cast<T**>(TRACKED_MALLOC(count * static_cast<int>(sizeof(T*))));
  if (array == nullptr) FATAL("Null pointer !");
  return array;
}

void copyName(char* out, size_t size, const char* name) {
  // strncpy leaves no terminator when the name is cut, so the last byte is set by hand. The size
  // must be at least 1.
  std::strncpy(out, name, size - 1);
  out[size - 1] = '\0';
}

// "DATA/" and the map's name, the name cut so that the whole fits.
void dataPath(char* out, const char* name) { std::snprintf(out, 256, "DATA/%.250s", name); }

void describeImported(Material* m, const Material3ds& r) {
  copyName(m->MatName, sizeof m->MatName, r.name);
  std::memcpy(m->Ambient, r.ambient, sizeof m->Ambient);
  std::memcpy(m->Diffuse, r.diffuse, sizeof m->Diffuse);
  std::memcpy(m->Specular, r.specular, sizeof m->Specular);
  // The sign of the transparency is ignored and the result clamped to 0..1: 0.3 gives an alpha of
  // 0.7, while 1.5 gives -0.5 and so 0.
  float alpha = 1.0f - std::fabs(r.transparency);
  m->Alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  if (r.textureMap[0] != '\0') {
    dataPath(m->BaseName, r.textureMap);
    m->Textured = 1;
  }
  if (r.specularMap[0] != '\0') {
    dataPath(m->EnviName, r.specularMap);
    m->EnvMapped = 1;
  }
  m->WireFrame = 0;
  m->Repeat = 1;
  m->MipMap = 1;
  m->Animated = 0;
  m->EnvADD = 0;
  m->SourceAlpha = GL_SRC_ALPHA;
  // The additive pair gives source * alpha + destination * (1 - source), which brightens without
  // overflowing: 0.5 at full alpha over 0.8 gives 0.5 + 0.4 = 0.9, where a plain sum would clip.
  m->DestAlpha = r.additive ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA;
  m->AlphaCalc = TEX_SOLID;
}

Light* importedLight(const Light3ds& r) {
  Light* light = TRACKED_NEW(Light);
  if (light == nullptr) FATAL("Null pointer !");
  copyName(light->name, sizeof light->name, r.name);
  light->isSpot = r.isSpot;
  light->position = Vector3{r.position[0], r.position[1], r.position[2]};
  const float* c = r.color;
  for (int i = 0; i < 3; ++i) {
    light->ambient[i] = c[i] * 0.1f;
    light->diffuse[i] = c[i];
    // The fourth power keeps highlights of dim lights weak: a channel of 0.5 gives 0.0625, while
    // 1.0 stays 1.0.
    light->specular[i] = c[i] * c[i] * c[i] * c[i];
  }
  if (r.attenuationOn) {
    light->constantAttenuation = 0.0f;
    light->linearAttenuation = r.outerRange;
  }
  if (r.isSpot) {
    light->target = Vector3{r.target[0], r.target[1], r.target[2]};
    // OpenGL accepts a spot cutoff of 0 to 90 degrees (or the special 180), so wider hotspots are
    // capped.
    light->spotCutoff = r.hotspot > 90.0f ? 90.0f : r.hotspot;
    light->spotExponent = 25.0f;
  }
  return light;
}

// Only the 8-character prefix is compared, so a dummy's instance name may follow it.
bool isDummyNode(const ObjectNode3ds& node) { return std::strncmp(node.listName, "$$$DUMMY", 8) == 0; }

}  // namespace

// How to mend a scene the show refuses.
constexpr const char* kAddCamera =
    "add a camera to the scene in the modeller (the Blender add-on writes one); --preview shows the scene without one";
constexpr const char* kAddMaterial =
    "give the objects a material in the modeller; --preview shows the scene without one";

PLAYER_3DS::PLAYER_3DS(const char* path, bool previewDefaults) {
  ReadingFile reading(path);
  progress(41);
  progress(68);
  char why[256] = {};
  database = read3dsFile(path, why, sizeof why);
  if (database == nullptr) FATAL_AT("PLAYER_3DS::Error in 3ds loader !", nullptr, why);
  progress(75);
  // Both flags must be set before the import steps, which read them to choose between a default
  // and a fatal error.
  madeDefaultMaterial = database->materialCount == 0 && previewDefaults;
  if (database->cameraCount == 0 && previewDefaults) madeDefaultCamera = true;
  importMaterials();
  progress(172);
  // This also creates the placeholder in slot 0, which importMeshes falls back on, so it has to
  // run before the meshes.
  loadMaterialDescriptions(path);
  importLights();
  progress(300);
  importMeshes();
  progress(375);
  if (madeDefaultCamera)
    makeFramingCamera();
  else
    importCameras();
  progress(424);
  importObjectNodes();
  importLightNodes();
  // The framing camera has no keyframer node and stays still; importCameraNodes would refuse a
  // scene without camera nodes.
  if (!madeDefaultCamera) importCameraNodes();
  drawList = static_cast<DrawEntry*>(TRACKED_MALLOC(objectCount * static_cast<int>(sizeof(DrawEntry))));
  if (drawList == nullptr) FATAL("Null pointer !");
  // Only the object pointer is set here. Visibility and distance are filled in by cullAgainst,
  // which renderObjects runs before it sorts.
  for (int i = 0; i < objectCount; ++i) drawList[i].object = objects[i];
  // Slot 0 exists by now: importCameras stops on an empty list, and makeFramingCamera makes
  // exactly one.
  activeCamera = cameras[0];
  setUpShadows();
}

void PLAYER_3DS::importMaterials() {
  const int count = database->materialCount;
  if (count == 0 && !madeDefaultMaterial) FATAL_AT("PLAYER_3DS::Scene have no materials !", nullptr, kAddMaterial);
  // Imported materials are shifted up by one to leave slot 0 for the placeholder, so database
  // material 0 becomes materials[1]. The slot stays null until loadMaterialDescriptions fills it.
  materials = trackedArray<Material>(count + 1);
  materials[0] = nullptr;
  for (int i = 0; i < count; ++i) {
    Material* m = TRACKED_NEW(Material);
    if (m == nullptr) FATAL("Null pointer !");
    describeImported(m, database->materials[i]);
    materials[i + 1] = m;
  }
  materialCount = count + 1;
}

// Every material, the placeholder included, takes the scene's texinfo
// file's values and adds its block when the file lacks one: the first run
// of a scene writes the file for hand editing.
void PLAYER_3DS::loadMaterialDescriptions(const char* path) {
  GL_ERROR_CHECK();
  materials[0] = TRACKED_NEW(Material);
  if (materials[0] == nullptr) FATAL("Null pointer !");
  materials[0]->resetToDummy();
  const size_t length = std::strlen(path);
  // The subtraction below is unsigned, so a path shorter than three characters would wrap around.
  if (length < 4) FATAL("Internal error !");
  char texinfo[1024];
  // Swaps the last three characters for "TEX": "a/b.3ds" has 7 characters, keeps the first 4 and
  // becomes "a/b.TEX".
  std::snprintf(texinfo, sizeof texinfo, "%.*sTEX", static_cast<int>(length - 3), path);
  GL_ERROR_CHECK();
  for (int i = 0; i < materialCount; ++i) {
    materials[i]->syncTexinfo(texinfo, 2);
    materials[i]->syncTexinfo(texinfo, 1);
    materials[i]->load();
  }
  GL_ERROR_CHECK();
}

void PLAYER_3DS::importLights() {
  lightCount = database->omniCount + database->spotCount;
  // A scene without lights is allowed: prepareView then lights it with a fallback at the eye.
  if (lightCount == 0) return;
  lights = trackedArray<Light>(lightCount);
  int n = 0;
  for (int i = 0; i < database->omniCount; ++i) lights[n++] = importedLight(database->omnis[i]);
  for (int i = 0; i < database->spotCount; ++i) lights[n++] = importedLight(database->spots[i]);
}

void PLAYER_3DS::importMeshes() {
  const int count = database->meshCount;
  if (count == 0) FATAL("PLAYER_3DS::Scene have no objects!");
  objects = trackedArray<GlObject>(count);
  for (int i = 0; i < count; ++i) {
    const Mesh3ds& mesh = database->meshes[i];
    // The placeholder stays when the mesh names no material or no name matches; among equal names
    // the first wins.
    Material* material = materials[0];
    if (mesh.hasMaterialGroup)
      for (int s = 0; s < materialCount; ++s)
        if (std::strcmp(materials[s]->MatName, mesh.firstMaterial) == 0) {
          material = materials[s];
          break;
        }
    // A mesh without a node of its own name keeps its vertices where they are.
    const ObjectNode3ds* node = findObjectNode3ds(*database, mesh.name);
    const Vector3 pivot = node != nullptr ? Vector3{node->pivot[0], node->pivot[1], node->pivot[2]} : Vector3{};
    // Texture coordinates are used only when there is one set per vertex; with any other count the
    // mesh is built without them.
    const float* texels = mesh.texelCount == mesh.vertexCount ? mesh.texels : nullptr;
    objects[i] = GlObject::createMesh(mesh.name, mesh.vertexCount, mesh.vertices, texels, mesh.faceCount, mesh.faces,
                                      material, &mesh.matrix[0][0], pivot);
    objectCount = i + 1;
  }
}

void PLAYER_3DS::importCameras() {
  const int count = database->cameraCount;
  if (count == 0) FATAL_AT("PLAYER_3DS::Scene have no cameras !", nullptr, kAddCamera);
  cameras = trackedArray<Camera>(count);
  for (int i = 0; i < count; ++i) {
    const Camera3ds& r = database->cameras[i];
    Camera* c = TRACKED_NEW(Camera);
    if (c == nullptr) FATAL("Null pointer !");
    copyName(c->name, sizeof c->name, r.name);
    c->position = Vector3{r.position[0], r.position[1], r.position[2]};
    c->target = Vector3{r.target[0], r.target[1], r.target[2]};
    const double roll = r.roll * kRadiansPerDegree;
    // The up vector is tilted in the XZ plane of the Z-up world: a roll of 0 gives (0, 0, 1), a
    // roll of 90 degrees gives (-1, 0, 0).
    c->up = Vector3{static_cast<float>(-std::sin(roll)), 0.0f, static_cast<float>(std::cos(roll))};
    c->fov = r.fov;
    c->aspect = 1.0f;
    // A perspective projection needs a near plane above zero, and one very close to zero wastes
    // depth precision, so 1 is the least.
    c->nearPlane = r.nearRange < 1.0f ? 1.0f : r.nearRange;
    c->farPlane = r.farRange;
    cameras[i] = c;
    cameraCount = i + 1;
  }
}

// One camera looking at the middle of every mesh's vertices from in front,
// to the right and above (the world is Z-up), far enough back that a
// sphere around them fits the 45-degree view.
void PLAYER_3DS::makeFramingCamera() {
  // The bounds start inside out, so the first vertex replaces both; they stay inverted only if no
  // vertex was read.
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < database->meshCount; ++i) {
    const Mesh3ds& mesh = database->meshes[i];
    for (int v = 0; v < mesh.vertexCount; ++v)
      for (int k = 0; k < 3; ++k) {
        const float c = mesh.vertices[3 * v + k];
        if (c < low[k]) low[k] = c;
        if (c > high[k]) high[k] = c;
      }
  }
  double radius = 0.0;
  float middle[3];
  for (int k = 0; k < 3; ++k) {
    if (low[k] > high[k]) low[k] = high[k] = 0.0f;  // no vertices at all
    middle[k] = 0.5f * (low[k] + high[k]);
    // Sums the squared half extents, so the root is half the box's diagonal: a box of 2 x 4 x 4
    // gives 1 + 4 + 4 = 9 and a radius of 3.
    radius += double(high[k] - low[k]) * (high[k] - low[k]) * 0.25;
  }
  radius = std::sqrt(radius);
  // A scene shrunk to a point would put the eye on its target. The negated test also catches a
  // NaN.
  if (!(radius > 1e-3)) radius = 1.0;
  constexpr float kFov = 45.0f;
  // A sphere touches the edges of the view at radius / sin(half the angle); the 1.1 leaves a
  // margin. A radius of 3 gives 3.3 / 0.383, about 8.6.
  const double distance = 1.1 * radius / std::sin(0.5 * kFov * kRadiansPerDegree);
  const double direction[3] = {0.5, -0.8, 0.35};  // not unit: scaled below
  const double length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
  Camera* c = TRACKED_NEW(Camera);
  if (c == nullptr) FATAL("Null pointer !");
  copyName(c->name, sizeof c->name, "(framing camera)");
  c->target = Vector3{middle[0], middle[1], middle[2]};
  c->position = Vector3{static_cast<float>(middle[0] + direction[0] / length * distance),
                        static_cast<float>(middle[1] + direction[1] / length * distance),
                        static_cast<float>(middle[2] + direction[2] / length * distance)};
  c->up = Vector3{0.0f, 0.0f, 1.0f};
  c->fov = kFov;
  c->aspect = 1.0f;
  // The planes lie two radii either side of the middle, so the sphere is never clipped: for radius
  // 3 and distance 8.6 they are about 2.6 and 14.6.
  c->nearPlane = static_cast<float>(std::max(distance - 2.0 * radius, distance * 0.01));
  c->farPlane = static_cast<float>(distance + 2.0 * radius);
  cameras = trackedArray<Camera>(1);
  cameras[0] = c;
  cameraCount = 1;
}

void PLAYER_3DS::importObjectNodes() {
  int dummies = 0;
  // A first pass counts the dummies so that both arrays can be sized exactly before the second
  // pass shares out the nodes.
  for (int i = 0; i < database->objectNodeCount; ++i) dummies += isDummyNode(database->objectNodes[i]) ? 1 : 0;
  objectNodes = trackedArray<KObj>(database->objectNodeCount - dummies);
  dummyNodes = trackedArray<KDummy>(dummies);
  for (int i = 0; i < database->objectNodeCount; ++i) {
    const ObjectNode3ds* node = &database->objectNodes[i];
    if (isDummyNode(*node))
      dummyNodes[dummyNodeCount++] = createKDummy(node);
    else
      objectNodes[objectNodeCount++] = createKObj(objects, objectCount, node);
  }
}

void PLAYER_3DS::importLightNodes() {
  const int count = database->omniNodeCount + database->spotNodeCount;
  if (count == 0) return;
  lightNodes = trackedArray<KLight>(count);
  for (int i = 0; i < database->omniNodeCount; ++i)
    lightNodes[lightNodeCount++] = createKLight(lights, lightCount, &database->omniNodes[i], nullptr);
  for (int i = 0; i < database->spotNodeCount; ++i)
    lightNodes[lightNodeCount++] = createKLight(lights, lightCount, nullptr, &database->spotNodes[i]);
}

void PLAYER_3DS::importCameraNodes() {
  const int count = database->cameraNodeCount;
  if (count == 0) FATAL("PLAYER_3DS::No camera nodes on scene !");
  cameraNodes = trackedArray<KCam>(count);
  for (int i = 0; i < count; ++i) cameraNodes[cameraNodeCount++] = createKCam(cameras, cameraCount, &database->cameraNodes[i]);
}

PLAYER_3DS::~PLAYER_3DS() {
  // A texture name of 0 means none was made. Deleting the others needs the GL context, so it must
  // still be current here.
  for (GLuint t : {shadowTexture, rampTexture1D, rampTexture2D})
    if (t != 0) glDeleteTextures(1, &t);
  if (depthPixels != nullptr) TRACKED_FREE(depthPixels);
  if (shadowBoxes != nullptr) TRACKED_FREE(shadowBoxes);
  for (int i = 0; i < materialCount; ++i) {
    if (materials[i] == nullptr) continue;
    // The material's resources are released while the object still exists.
    materials[i]->unload();
    trackedDelete(materials[i]);
  }
  if (materials != nullptr) TRACKED_FREE(materials);
  for (int i = 0; i < lightCount; ++i) trackedDelete(lights[i]);
  if (lights != nullptr) TRACKED_FREE(lights);
  for (int i = 0; i < objectCount; ++i) GlObject::destroy(objects[i]);
  if (objects != nullptr) TRACKED_FREE(objects);
  for (int i = 0; i < cameraCount; ++i) trackedDelete(cameras[i]);
  if (cameras != nullptr) TRACKED_FREE(cameras);
  for (int i = 0; i < objectNodeCount; ++i) destroyKObj(objectNodes[i]);
  for (int i = 0; i < dummyNodeCount; ++i) destroyKDummy(dummyNodes[i]);
  for (int i = 0; i < lightNodeCount; ++i) destroyKLight(lightNodes[i]);
  for (int i = 0; i < cameraNodeCount; ++i) destroyKCam(cameraNodes[i]);
  for (void* array : {static_cast<void*>(objectNodes), static_cast<void*>(dummyNodes), static_cast<void*>(lightNodes),
                      static_cast<void*>(cameraNodes), static_cast<void*>(drawList)})
    if (array != nullptr) TRACKED_FREE(array);
  // Freed last, because the animators hold pointers into its node records.
  freeScene3ds(database);
}
