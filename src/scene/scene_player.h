// SPDX-License-Identifier: GPL-2.0-or-later
// PLAYER_3DS: the scene player. Its constructor reads a .3ds scene and
// builds the engine's own model: materials (with the scene's texinfo file),
// lights, mesh objects, cameras, node animators and the draw list. Each
// frame the layer calls animate() and one of the render paths; cameras,
// lights, objects and materials are looked up by exact name.
// Lifecycle: made while the show loads, used every frame its layer shows,
// destroyed at shutdown. Owns its materials, lights, objects, cameras,
// animators and the reader's database; textures are shared through the
// driver's cache. Every failure on the way in is fatal: there is no
// partial scene.
#pragma once

#include "scene/node_animators.h"
#include "scene/mesh_object.h"
#include "math/math.h"
#include "scene/scene_types.h"
#include "scene/shadow.h"

class Material;
struct Scene3ds;

class PLAYER_3DS {
 public:
  // With `previewDefaults`, a scene without a camera is looked at from a
  // default camera that frames its bounding box, and one without materials
  // is drawn with the placeholder material, instead of being refused: for
  // looking at a scene on its own, never for a show.
  explicit PLAYER_3DS(const char* path, bool previewDefaults = false);
  ~PLAYER_3DS();
  PLAYER_3DS(const PLAYER_3DS&) = delete;
  PLAYER_3DS& operator=(const PLAYER_3DS&) = delete;

  Camera* findCamera(const char* name) const;
  void selectCamera(const char* name);
  GlObject* findObject(const char* name) const;
  Light* findLight(const char* name) const;
  Material* findMaterial(const char* name) const;
  GlObject* addObject(Material* material, const char* name, const Matrix34& matrix, const float* boxMin,
                      const float* boxMax, GlObject::DrawCallback callback);
  void setFog(float start, float end, float red, float green, float blue);

  void animate(float frame);
  void setupView();
  // What a frame shows behind its meshes (a sky): drawn, once the run of
  // opaque meshes at the front of the draw list is drawn, only where that
  // run left no fragment, so that what it hides is never shaded. `draw`
  // starts from the driver's default state with the stencil test on, and
  // leaves the stencil test as it found it; its pixels are the ones it
  // would have left drawn first, under everything. Needs stencil bits.
  struct Backdrop {
    void (*draw)(const void* context);
    const void* context;
  };
  void renderObjects(const Backdrop* backdrop = nullptr);
  // Draw-list order (opaque by texture, then cut-outs, then blended far to
  // near); -1, 0 or 1.
  int compareDrawEntries(const DrawEntry& a, const DrawEntry& b) const;

  // Shadows from one light: the depth seen from the emitter goes into the
  // shadow texture, then the scene is drawn and its opaque surfaces
  // darkened where the emitter does not see them. buildShadowMap comes
  // first in a frame.
  void buildShadowMap(const EmitterView& view);
  void renderShadowed(float alphaBias);
  enum ShadowRole { kShadowMapRole = 0, kShadowRampRole = 1 };
  void setupShadowTexgen(ShadowRole role);

  Camera emitterView;  // the shadow emitter's view
  int shadowMode = 0;  // 1: 16-bit, 2: 8-bit, 0: none yet
  unsigned char* depthPixels = nullptr;
  unsigned shadowTexture = 0, rampTexture1D = 0, rampTexture2D = 0;
  unsigned shadowInternalFormat = 0, shadowUploadFormat = 0, depthReadType = 0;
  Matrix4 emitterProjection{}, emitterModelview{};
  // The shadow pass draws a receiver only where the map holds something
  // near enough to darken it (see shadow_reach.h); tests turn this off to
  // compare the pictures.
  bool boundShadowReceivers = true;
  // The run of opaque meshes at the front of the draw list may be drawn
  // backwards (see drawSorted): in the order chosen for the frame, or
  // always one way for tests that compare the pictures; counted.
  enum class OpaqueOrder { kChosen, kAsSorted, kBackwards };
  OpaqueOrder opaqueOrder = OpaqueOrder::kChosen;
  int opaqueRunsDrawnBackwards = 0;
  // Callback-drawn objects that draw as meshes (OBJ_DRAWS_AS_MESH), lit,
  // with a material whose every fragment is opaque, are drawn without
  // blending like such meshes; tests turn this off to compare pictures.
  bool unblendedMeshEffects = true;
  static constexpr int kShadowBoxBudget = 256;  // boxes for all receivers of a frame
  ViewportBox* shadowBoxes = nullptr;

  int materialCount = 0;
  Material** materials = nullptr;  // slot 0: the placeholder
  int lightCount = 0;
  Light** lights = nullptr;  // omni lights, then spots
  int objectCount = 0;
  GlObject** objects = nullptr;
  int cameraCount = 0;
  Camera** cameras = nullptr;
  KObj** objectNodes = nullptr;
  KDummy** dummyNodes = nullptr;
  KLight** lightNodes = nullptr;
  KCam** cameraNodes = nullptr;
  int objectNodeCount = 0, dummyNodeCount = 0, lightNodeCount = 0, cameraNodeCount = 0;
  float currentFrame = 0.0f;
  DrawEntry* drawList = nullptr;
  Scene3ds* database = nullptr;
  int fogEnabled = 0;
  float fogStart = 0.0f, fogEnd = 1.0f;
  float fogColor[3] = {0.0f, 0.0f, 0.0f};
  Camera* activeCamera = nullptr;
  // What previewDefaults supplied.
  bool madeDefaultCamera = false, madeDefaultMaterial = false;

 private:
  void importMaterials();
  void loadMaterialDescriptions(const char* path);
  void importLights();
  void importMeshes();
  void importCameras();
  void makeFramingCamera();
  void importObjectNodes();
  void importLightNodes();
  void importCameraNodes();
  NodeSet nodeSet() const;
  void sortDrawList();
  void prepareView(bool switchFogOn, bool clearDepth = true);
  void cullAgainst(const Camera& camera, bool withDistances);
  void drawSorted(bool (*select)(const Material* m), const Backdrop* backdrop = nullptr);
  void drawEntries(int from, int to, bool backwards, bool (*select)(const Material* m));
  bool drawsWithoutBlending(const DrawEntry& e) const;
  bool drawsAsOpaqueMesh(const DrawEntry& e) const;
  void setUpShadows();
  void drawCasters();
  bool receivesShadow(const DrawEntry& e) const;
  void boundReceivers(float alphaBias);
  void drawReceivers();
  void shadowPass8Bit(float alphaBias);
  void shadowPass16Bit(float alphaBias);
};

// Boxes against a camera's view volume and eye.
int boxVisible(const Camera& camera, const Vector3& boxMin, const Vector3& boxMax, const Matrix34& world);
float boxDistanceSq(const Camera& camera, const Vector3& boxMin, const Vector3& boxMax, const Matrix34& world);
