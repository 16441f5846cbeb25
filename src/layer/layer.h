// SPDX-License-Identifier: GPL-2.0-or-later
// Layers: one scene script's worth of show. A Layer holds one scene (the
// script's engine block), the settings that go with it (camera, clear colour,
// frame loop, shadow parameters) and the effect instances the script's other
// blocks create (particle systems, metaballs, torus knots, tackles, animated
// characters, lens flares, a skybox, camera events and by-name switches).
//
// There is exactly one current layer. A scene script is always read into it;
// the timeline copies the filled record into its layout and, every frame,
// copies each saved record back (selectLayer) before rendering it. The
// record is copied byte for byte, so it holds only plain values and
// pointers; what the pointers reach is owned by the layer and never copied.
// Every list is singly linked through `next` and head-inserted, so each runs
// in reverse script order; every per-frame loop walks from the head.
//
// This module knows nothing of the script syntax: the scene-script reader
// (show/scene_script.h) calls the creation operations below, and loading a
// layer from a file lives with that reader.
//
// Lifecycle: creation operations while the show loads -> selectLayer +
// renderLayer every frame the layer shows -> selectLayer + unloadLayer at
// shutdown.
#pragma once

#include "math/math.h"

class PLAYER_3DS;
class GlObject;
class Material;
struct SkyBox;
struct TorusKnot;
struct MetaballField;
struct TackleSet;
struct ParticleSystem;
struct ParticleParams;
struct AnimCharModel;

// A stretch of layer time in which an instance is active; `end` < 0 means
// open-ended.
struct FrameRange {
  FrameRange* next;
  float begin, end;  // layer frames
};

// Active at t when the list is empty or one range holds t.
int rangesActive(const FrameRange* ranges, float t);
void freeRanges(FrameRange* ranges);

// The kinds of by-name switch.
constexpr int kNameFlagDisableLight = 1;
constexpr int kNameFlagNoShadow = 2;
constexpr int kNameFlagHide = 3;
constexpr int kNameFlagNoLight = 4;

struct NameFlag {
  NameFlag* next;
  FrameRange* ranges;
  int kind;  // kNameFlag*
  char name[256];
};

struct CameraEvent {
  CameraEvent* next;
  FrameRange* ranges;
  char name[256];  // a camera of the scene
};

struct FlareEffect {
  FlareEffect* next;
  int followLight;
  char lightName[256];
  float position[3];  // world; the light's every frame when it exists
  float color[3];     // 0..1
  int falloff;        // draw the ghost chain
  int addMode;        // additive blending
  int lightColor;     // take the light's ambient colour every frame
  float intensity;    // fade level 0..1
  float screenX, screenY;  // window position where the flare was last seen
  int active;
  FrameRange* ranges;
};

// Where a placed effect (metaballs, torus knot, tackles, animated character)
// stands: its own origin, rotation and scale, or a scene light or object it
// follows.
struct Placement {
  Vector3 origin;
  float angle;  // radians
  Vector3 axis;  // unit length
  Vector3 scale;
  int hasEmitter;
  char emitterName[256];
};

struct MetaballEffect {
  MetaballEffect* next;
  Material* material;
  MetaballField* field;
  Placement placement;
  GlObject* sceneObject;
  int active;
  FrameRange* ranges;
};

struct TorusKnotEffect {
  TorusKnotEffect* next;
  TorusKnot* knot;
  Material* material;
  Placement placement;
  float radius1, radius1scl, radius2, radius2scl, twist, twistfct, twistscl, lumpfct, lumpscl, rotdelta;
  GlObject* sceneObject;
  int active;
  FrameRange* ranges;
  int scriptLine;  // of its block, for the messages of its frames
};

struct TackleEffect {
  TackleEffect* next;
  TackleSet* tackles;
  Material* material;
  Placement placement;
  GlObject* sceneObject;
  int active;
  FrameRange* ranges;
};

struct AnimCharEffect {
  AnimCharEffect* next;
  AnimCharModel* model;
  Material* material;
  Placement placement;
  GlObject* sceneObject;
  int active;
  FrameRange* ranges;
  float begFrame, frameLoop, frameScale;
};

struct ParticleEffect {
  ParticleEffect* next;
  ParticleSystem* system;
  int hasEmitter;
  int itemVelocity;  // the emitter's motion gives the particles' direction
  char emitterName[256];
  Vector3 previousPosition, currentPosition;
  float lastSampleTime;  // layer time of the last emitter sample
  GlObject* sceneObject;
  int active;
  FrameRange* ranges;
};

struct Layer {
  PLAYER_3DS* scene;
  char cameraName[256];         // "Camera01" unless the script names one
  char shadowEmitterName[256];  // "Spot01" unless the script names one
  // The script the layer was read from and the line of its camera's name
  // (of the engine block when it names none): what a frame's messages name.
  char scriptName[256];
  int cameraLine;
  int shadowRender;
  int clearBack;
  float clearColor[3];  // 0..1
  float frameLoop;      // layer time wraps at this many frames (> 1)
  float DepthSlopeScale;
  int DepthSlopeBias;
  float AlphaBias;
  float EmiterNearPlane;
  float EmiterFarPlane;
  float EmiterFOV;  // degrees
  int particleCount;
  ParticleEffect* particles;
  int metaballCount;
  MetaballEffect* metaballs;
  int knotCount;
  TorusKnotEffect* knots;
  int animCharCount;
  AnimCharEffect* animChars;
  int tackleCount;
  TackleEffect* tackles;
  FlareEffect* flares;
  NameFlag* nameFlags;
  CameraEvent* cameraEvents;
  SkyBox* skybox;
};

// ---------------------------------------------------------------- layer operations
Layer* currentLayer();
// Zeroes the current layer (before a script is read into it).
void clearCurrentLayer();
// Copies a saved layer into the current one.
void selectLayer(const Layer& saved);
// Destroys everything the current layer owns and zeroes it.
void unloadLayer();
// Whether what a layer draws this frame will be seen: drawn as always;
// hidden under an opaque picture while later frames will be seen again;
// hidden now and in every frame to the run's end.
enum class FrameSight { kSeen, kHidden, kNeverSeenAgain };
// Renders the current layer into the back buffer at g_driver's viewport size.
// deltaFrames: frames since the previous frame; time: the layer's frame time.
// A frame no one sees advances everything a drawn one does (animation,
// effects, camera events, the flares' fading) and draws nothing, unless a
// flare of a hidden frame whose later frames are seen needs the frame's
// depth to know whether it is in sight: then the frame is drawn kept to
// the pixels that test reads. True when the layer was drawn whole.
bool renderLayer(float deltaFrames, float time, FrameSight sight = FrameSight::kSeen);
// The camera the current frame is drawn through.
const char* activeCameraName();

// ---------------------------------------------------------------- creation operations
// Text arguments stay the caller's; range lists are handed over.
void beginScene(const char* filename, const char* shadowEmitter, const char* cameraName, float frameLoop,
                int shadowRender, int clearBack, float red, float green, float blue);
void setShadowParas(float depthSlopeScale, int depthSlopeBias, float alphaBias, float emitterFov,
                    float emitterNear, float emitterFar);
void setLayerFog(float nearPlane, float farPlane, float red, float green, float blue);
void addNameFlag(int kind, const char* name, FrameRange* ranges);
void addCameraEvent(FrameRange* ranges, const char* cameraName);
void createSkybox(const char* clouds, const char* stex0, const char* stex1, const char* stex2, const char* stex3,
                  const char* stex4, const char* stex5);
void addFlare(const char* lightName, const float* origin, const float* color, int falloff, int addMode,
              int lightColor, FrameRange* ranges);
void addParticleSystem(const char* texinfo, const ParticleParams* params, int count, const char* emitterName,
                       int itemVelocity, FrameRange* ranges);
void addMetaballs(const char* texinfo, int ballCount, const float* origin, const float* scale, const float* axis,
                  float angle, const char* emitterName, FrameRange* ranges);
// animation: radius1, radius1scl, radius2, radius2scl, twist, twistfct,
// twistscl, lumpfct, lumpscl, rotdelta.
void addTorusKnot(const char* texinfo, int segments, int sides, const float* origin, float angle, const float* axis,
                  const float* scale, const char* emitterName, int curveBase, float curveP, float curveQ,
                  float curveE, int lumps, const float* animation, FrameRange* ranges);
void addTackle(const char* texinfo, int segments, int tackleCount, const float* origin, float angle,
               const float* axis, const float* scale, const char* emitterName, float tcScale, float tcWildness,
               int tcSteps, float tcAngleWid, float tcRingSize, FrameRange* ranges);
void addAnimChar(const char* texinfo, const char* modelName, const float* origin, float angle, const float* axis,
                 const float* scale, const char* emitterName, float begFrame, float frameLoop, float frameScale,
                 FrameRange* ranges);
