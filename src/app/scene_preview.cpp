// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/scene_preview.h"

#include "glcompat/gl_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/settings.h"
#include "gfx/gldriver.h"
#include "gfx/screenshot.h"
#include "reader3ds/reader3ds.h"
#include "scene/scene_player.h"
#include "show/frame_clock.h"
#include "show/frame_stats.h"

namespace {

// Plays a single scene in a loop, apart from the timeline. previewInit loads it, finds its last
// key frame and starts the clock, and must run before previewFrame, which turns clock time into
// scene time, draws and swaps. These file-level variables carry the state between the calls, so
// one preview can exist at a time; previewShutdown releases the scene.
PLAYER_3DS* g_scene = nullptr;
FrameClock g_clock;
float g_lastFrame = 0.0f;
std::string g_camera;

// Looks only at the final header, so it relies on keys being sorted by frame. A track without keys
// counts as 0.
int lastKey(int keyCount, const SplineKeyHeader* headers) {
  return keyCount > 0 ? headers[keyCount - 1].frame : 0;
}
int lastKey(const Track3ds& t) { return lastKey(t.keyCount, t.headers); }

// The last key frame of any track of the scene, morph, colour and light
// cone tracks included: the loop's length. A scene animated only by a
// morph or a light's colour must not stand still.
int lastKeyFrame(const Scene3ds& s) {
  int last = 0;
  for (int i = 0; i < s.objectNodeCount; ++i) {
    const ObjectNode3ds& n = s.objectNodes[i];
    last = std::max({last, lastKey(n.position), lastKey(n.rotation), lastKey(n.scale),
                     lastKey(n.morph.keyCount, n.morph.headers)});
  }
  for (int i = 0; i < s.cameraNodeCount; ++i) {
    const CameraNode3ds& n = s.cameraNodes[i];
    last = std::max({last, lastKey(n.position), lastKey(n.target), lastKey(n.fov), lastKey(n.roll)});
  }
  for (const LightNode3ds* nodes : {s.omniNodes, s.spotNodes}) {
    // Both light lists share one node type, so the pointer decides which count belongs to it.
    const int count = nodes == s.omniNodes ? s.omniNodeCount : s.spotNodeCount;
    for (int i = 0; i < count; ++i) {
      const LightNode3ds& n = nodes[i];
      last = std::max({last, lastKey(n.position), lastKey(n.target), lastKey(n.color), lastKey(n.hotspot),
                       lastKey(n.falloff), lastKey(n.roll)});
    }
  }
  return last;
}


}  // namespace

void previewInit(const char* scenePath, const char* cameraName) {
  g_scene = TRACKED_NEW(PLAYER_3DS, scenePath, true);
  if (g_scene == nullptr) FATAL("Null pointer !");
  // A show refuses such a scene; looking at it on its own is still useful.
  if (g_scene->madeDefaultCamera)
    std::fprintf(stderr, "vexmont: %s has no camera; looking from a default camera that frames the whole scene\n",
                 scenePath);
  if (g_scene->madeDefaultMaterial)
    std::fprintf(stderr, "vexmont: %s has no materials; drawing it with the default material\n", scenePath);
  g_camera = cameraName != nullptr ? cameraName : "";
  g_lastFrame = static_cast<float>(lastKeyFrame(*g_scene->database));
  frameStatsStart(1, &scenePath);
  startFrameClock(&g_clock, g_run.fixedStep);
}

void previewFrame() {
  const float frameTime = advanceFrameClock(&g_clock);
  const float sceneTime = g_lastFrame > 0.0f ? std::fmod(frameTime, g_lastFrame + 1.0f) : 0.0f;
  if (g_camera.empty())
    g_scene->activeCamera = g_scene->cameras[0];
  else
    g_scene->selectCamera(g_camera.c_str());
  g_driver->setDefaultState();
  glViewport(0, 0, g_driver->width, g_driver->height);
  // The scene's own background when its file has one, else black.
  const Scene3ds& file = *g_scene->database;
  if (file.hasBackground)
    glClearColor(file.background[0], file.background[1], file.background[2], 1.0f);
  else
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);  // the depth buffer is cleared by setupView
  g_scene->animate(sceneTime);
  g_scene->setupView();
  g_scene->renderObjects();
  takeDueShots(frameTime);
  g_driver->swapBuffers();
  frameStatsRecord(0);
}

void previewShutdown() {
  frameStatsFree();
  trackedDelete(g_scene);
  g_scene = nullptr;
}
