// SPDX-License-Identifier: GPL-2.0-or-later
// The layer's operations as the script and layout fuzz targets see them:
// instead of loading scenes and building effects (GL objects, files named by
// the script), each operation checks what the reader hands it against the
// limits the reader promises and releases the range lists it is given. The
// current layer is a plain record, so the layout reader can copy it.
#include <initializer_list>
#include <cmath>
#include <cstring>

#include "effects/particles.h"
#include "fuzz_support.h"
#include "layer/layer.h"

namespace {

// The one layer that all operations share. It is cleared and copied as raw bytes below, so it has
// to stay a plain record.
Layer g_layer;

// Null passes, since many names are optional. Callers that need a name test for null themselves
// first. The limit of 1 << 20 bytes only bounds the search for the terminator.
void requireName(const char* name) {
  if (name != nullptr) fuzz::requireTerminated(name, 1 << 20);
}

// Squares are summed as doubles, because a float component of 1e30 would overflow when squared as
// a float. The axis 0.6, 0, 0.8 passes; an all-zero axis has length 0 and aborts.
void requireUnitAxis(const float* axis) {
  const double length = std::sqrt(double(axis[0]) * axis[0] + double(axis[1]) * axis[1] + double(axis[2]) * axis[2]);
  // Not-a-number components stay as they are; a real axis has unit length.
  if (std::isfinite(length)) fuzz::require(std::fabs(length - 1.0) < 1e-3);
}

void requireColour(const float* colour) {
  for (int i = 0; i < 3; ++i) fuzz::require(colour[i] >= 0.0f && colour[i] <= 1.0f);
}

// Only zero is refused; a negative scale is accepted.
void requireScale(const float* scale) {
  for (int i = 0; i < 3; ++i) fuzz::require(scale[i] != 0.0f);
}

// Range lists are handed over: the layer keeps them, here they go back.
void takeRanges(FrameRange* ranges) { freeRanges(ranges); }

// What every placed effect (metaballs, knots, tackles, characters) is given.
void requirePlacement(const float* axis, const float* scale, const char* emitterName, FrameRange* ranges) {
  // The ranges go back last, after the checks. Each caller hands its list over here and must not
  // release it a second time.
  requireScale(scale);
  requireUnitAxis(axis);
  requireName(emitterName);
  takeRanges(ranges);
}

}  // namespace

// Hands out the shared record itself, not a copy: the next clear or select changes what the
// pointer shows.
Layer* currentLayer() { return &g_layer; }
void clearCurrentLayer() { std::memset(&g_layer, 0, sizeof g_layer); }
void selectLayer(const Layer& saved) { std::memcpy(&g_layer, &saved, sizeof g_layer); }
// Clearing is enough, because the operations here keep no range list or name in the record.
void unloadLayer() { clearCurrentLayer(); }

void beginScene(const char* filename, const char* shadowEmitter, const char* cameraName, float frameLoop,
                int shadowRender, int clearBack, float red, float green, float blue) {
  // Needed before requireName, which would accept null. The shadow emitter and the camera may be
  // absent.
  fuzz::require(filename != nullptr);
  requireName(filename);
  requireName(shadowEmitter);
  requireName(cameraName);
  // Exactly 1 is refused, as is a value that is not a number.
  fuzz::require(frameLoop > 1.0f);
  fuzz::require((shadowRender == 0 || shadowRender == 1) && (clearBack == 0 || clearBack == 1));
  const float colour[3] = {red, green, blue};
  requireColour(colour);
  // The only argument that is kept; the others are checked and dropped.
  g_layer.frameLoop = frameLoop;
}

void setShadowParas(float depthSlopeScale, int depthSlopeBias, float alphaBias, float emitterFov, float emitterNear,
                    float emitterFar) {
  fuzz::require(alphaBias >= 0.0f && alphaBias <= 1.0f);
  // Far may equal near, and so is at least 1 too. The two depth slope values carry no limit.
  fuzz::require(emitterNear >= 1.0f && emitterFar >= emitterNear);
  fuzz::require(emitterFov >= 1.0f && emitterFov <= 180.0f);
}

// Fog has no promised limits, so any values are accepted.
void setLayerFog(float nearPlane, float farPlane, float red, float green, float blue) {}

void addNameFlag(int kind, const char* name, FrameRange* ranges) {
  // A range test, so it relies on the two constants being the lowest and highest kind.
  fuzz::require(kind >= kNameFlagDisableLight && kind <= kNameFlagNoLight);
  fuzz::require(name != nullptr);
  requireName(name);
  takeRanges(ranges);
}

void addCameraEvent(FrameRange* ranges, const char* cameraName) {
  fuzz::require(cameraName != nullptr);
  requireName(cameraName);
  takeRanges(ranges);
}

void createSkybox(const char* clouds, const char* stex0, const char* stex1, const char* stex2, const char* stex3,
                  const char* stex4, const char* stex5) {
  // The clouds may be missing, but all six faces must be named.
  requireName(clouds);
  for (const char* face : {stex0, stex1, stex2, stex3, stex4, stex5}) {
    fuzz::require(face != nullptr);
    requireName(face);
  }
}

void addFlare(const char* lightName, const float* origin, const float* color, int falloff, int addMode, int lightColor,
              FrameRange* ranges) {
  requireName(lightName);
  requireColour(color);
  // Black is refused: each component may be zero, but not all three together. A colour of 0.01, 0,
  // 0 still passes.
  fuzz::require(color[0] + color[1] + color[2] > 0.0f);
  takeRanges(ranges);
}

void addParticleSystem(const char* texinfo, const ParticleParams* params, int count, const char* emitterName,
                       int itemVelocity, FrameRange* ranges) {
  // The texinfo name is tested for null only; the emitter name may be null but must be terminated
  // if given.
  fuzz::require(texinfo != nullptr && count >= 1);
  requireName(emitterName);
  requireColour(params->color);
  fuzz::require(params->lifetime >= 0.001f && params->size >= 0.001f);
  fuzz::require(params->systemType >= 0 && params->systemType <= 3);
  // Gravity is held to the same rule as a rotation axis, so a zero vector aborts here.
  requireUnitAxis(params->gravity);
  takeRanges(ranges);
}

void addMetaballs(const char* texinfo, int ballCount, const float* origin, const float* scale, const float* axis,
                  float angle, const char* emitterName, FrameRange* ranges) {
  // Between 1 and 8 balls, both ends included.
  fuzz::require(texinfo != nullptr && ballCount >= 1 && ballCount <= 8);
  requirePlacement(axis, scale, emitterName, ranges);
}

void addTorusKnot(const char* texinfo, int segments, int sides, const float* origin, float angle, const float* axis,
                  const float* scale, const char* emitterName, int curveBase, float curveP, float curveQ,
                  float curveE, int lumps, const float* animation, FrameRange* ranges) {
  fuzz::require(texinfo != nullptr);
  // Three is the fewest points that close a ring with an area; lumps may be zero.
  fuzz::require(segments >= 3 && segments <= 1024 && sides >= 3 && sides <= 1024 && lumps >= 0);
  // Elements 0 and 2 have a lower limit; element 1 is not checked.
  fuzz::require(animation[0] >= 0.001f && animation[2] >= 0.001f);
  requirePlacement(axis, scale, emitterName, ranges);
}

void addTackle(const char* texinfo, int segments, int tackleCount, const float* origin, float angle, const float* axis,
               const float* scale, const char* emitterName, float tcScale, float tcWildness, int tcSteps,
               float tcAngleWid, float tcRingSize, FrameRange* ranges) {
  fuzz::require(texinfo != nullptr);
  fuzz::require(segments >= 3 && segments <= 1024 && tackleCount >= 1 && tackleCount <= 1024 && tcSteps >= 1);
  // The negated form lets a ring size that is not a number through, while exactly 0.001f aborts.
  // The lifetime and size of particles work the other way round on both points.
  fuzz::require(tcScale != 0.0f && !(tcRingSize <= 0.001f));
  requirePlacement(axis, scale, emitterName, ranges);
}

void addAnimChar(const char* texinfo, const char* modelName, const float* origin, float angle, const float* axis,
                 const float* scale, const char* emitterName, float begFrame, float frameLoop, float frameScale,
                 FrameRange* ranges) {
  fuzz::require(texinfo != nullptr && modelName != nullptr);
  // Both may be negative, only zero is refused. The first frame is not checked.
  fuzz::require(frameLoop != 0.0f && frameScale != 0.0f);
  requirePlacement(axis, scale, emitterName, ranges);
}
