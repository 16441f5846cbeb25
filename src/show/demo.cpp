// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/demo.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/music_player.h"
#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "core/settings.h"
#include "gfx/flare.h"
#include "gfx/font.h"
#include "gfx/gldriver.h"
#include "gfx/material.h"
#include "gfx/screenshot.h"
#include "gfx/texture_cache.h"
#include "scene/scene_player.h"
#include "show/demo_local.h"
#include "show/frame_clock.h"
#include "show/frame_stats.h"
#include "show/layout.h"
#include "show/timeline_file.h"
#include "ui/frame_line.h"
#include "ui/overlay.h"

namespace {

constexpr const char* kTimelineFile = "timeline.mx";

Timeline g_timeline;
Layout** g_layouts = nullptr;  // one per timeline layout, same index
FrameClock g_clock;
// The show's time without the timeline's loop: the start frame plus every
// frame's step. The overlay's start-up pictures and its closing sequence
// count on it, so a looping show neither brings the loader back nor strands
// a closing sequence that began just before the loop point.
float g_runTime = 0.0f;
long long g_framesShown = 0;  // frames rendered since the start: the clocked music's position
long long g_framesUndrawn = 0;  // of those, frames whose show the overlay hid and that were not drawn
int g_playing = 0;
Material* g_loader = nullptr;

// Called by the timeline reader for each layout named for the first time.
void loadNewLayout(int index, const char* name, void*) {
  auto** grown = static_cast<Layout**>(TRACKED_MALLOC((index + 1) * static_cast<int>(sizeof(Layout*))));
  if (grown == nullptr) FATAL("Null pointer !");
  if (g_layouts != nullptr) {
    std::memcpy(grown, g_layouts, sizeof(Layout*) * static_cast<size_t>(index));
    TRACKED_FREE(g_layouts);
  }
  g_layouts = grown;
  g_layouts[index] = TRACKED_NEW(Layout);
  if (g_layouts[index] == nullptr) FATAL("Null pointer !");
  loadLayout(name, g_layouts[index]);
}

// True when the main layer was drawn.
bool renderLayout(const Layout& layout, float step, float t, FrameSight sight = FrameSight::kSeen) {
  if (layout.textureLayerCount > 0) {
    const int width = g_driver->width, height = g_driver->height;
    for (int k = 0; k < layout.textureLayerCount; ++k) renderTextureLayer(layout, k, step, t, sight);
    g_driver->width = width;
    g_driver->height = height;
  }
  selectLayer(layout.mainLayer);
  return renderLayer(step, t, sight);
}

// What the overlay leaves of the frame under it for the viewer to see.
FrameSight sightUnder(OverlayCover cover) {
  if (g_run.drawEverything) return FrameSight::kSeen;
  switch (cover) {
    case OverlayCover::kUntilLater: return FrameSight::kHidden;
    case OverlayCover::kToTheEnd: return FrameSight::kNeverSeenAgain;
    case OverlayCover::kNone: break;
  }
  return FrameSight::kSeen;
}

void unloadLayouts() {
  for (int i = 0; i < g_timeline.layoutCount; ++i) {
    unloadLayout(g_layouts[i]);
    trackedDelete(g_layouts[i]);
  }
  if (g_layouts != nullptr) TRACKED_FREE(g_layouts);
  g_layouts = nullptr;
  freeTimeline(&g_timeline);
}

// The timeline time a run from frame 0 is at when its show time is
// `start`: a looping timeline starts again after its last end frame (which
// belongs to the loop), so the two differ by whole loops.
float loopedStart(float start) {
  if (g_timeline.lastFrame != kNoLastFrame) return start;
  const double loop = demoEndFrame();
  if (!(loop > 0.0) || start < loop) return start;
  return static_cast<float>(std::fmod(static_cast<double>(start), loop));
}

}  // namespace

void demoInit() {
  GL_ERROR_CHECK();
  g_loader = showLoaderPicture();
  createBitmapFont("DATA/FONT.GIF", 60, 25);
  if (g_font == nullptr) FATAL("Null pointer !");
  GL_ERROR_CHECK();
  createFlareSet("flare/CANDLE.JPG");
  if (g_flares == nullptr) FATAL("Null pointer !");
  GL_ERROR_CHECK();
  g_timeline = Timeline{};
  readTimeline(kTimelineFile, &g_timeline, loadNewLayout, nullptr);
  if (g_timeline.layoutCount == 0) FATAL("No scenes in pool !");
  overlayLoad();
  musicStart();
  // --check loads everything a run will: every tune too, not only the first.
  if (g_run.check) musicCheckTunes();
  std::vector<const char*> names;
  for (int i = 0; i < g_timeline.layoutCount; ++i) names.push_back(g_timeline.layouts[i].name);
  frameStatsStart(g_timeline.layoutCount, names.data());
  startFrameClock(&g_clock, g_run.fixedStep, g_run.fixedStepFrames);
  g_clock.frame = loopedStart(g_run.startFrame);
  g_runTime = g_run.startFrame;
  g_framesShown = 0;
  g_framesUndrawn = 0;
  g_playing = 1;
  GL_ERROR_CHECK();
}

namespace {

bool layoutHasFlares(const Layout& layout) {
  if (layout.mainLayer.flares != nullptr) return true;
  for (int k = 0; k < layout.textureLayerCount; ++k)
    if (layout.textureLayers[k].flares != nullptr) return true;
  return false;
}

void playFrame(void (*reach)(FrameReach reach, void* context), void* context) {
  if (g_playing == 0) return;
  musicService();
  const float before = g_clock.frame;
  const float step = advanceFrameClock(&g_clock) - before;
  g_runTime += step;
  if (g_clock.frame >= static_cast<float>(g_timeline.lastFrame)) {
    playbackFinished = 1;
    return;
  }
  // Clocked music is mixed for the span this frame stands for, from its
  // start to the next frame's, before it is drawn: the music-driven effects
  // read the sound of the frame's own moment.
  ++g_framesShown;
  if (musicClocked()) musicPlayUntil(static_cast<double>(g_framesShown) * g_run.fixedStepFrames / FRAMES_PER_SECOND);
  int layoutIndex = 0, offset = 0;
  findSegment(g_timeline, &g_clock.frame, &layoutIndex, &offset);
  if (reach != nullptr)
    reach(layoutHasFlares(*g_layouts[layoutIndex]) ? FrameReach::kDepthOnly : FrameReach::kNothing, context);
  const FrameSight sight = sightUnder(overlayCover(g_runTime));
  if (!renderLayout(*g_layouts[layoutIndex], step, g_clock.frame - static_cast<float>(offset), sight))
    ++g_framesUndrawn;
  overlayDraw(g_runTime);
  drawFrameLine(frameStatsLastMs(), g_timeline.layouts[layoutIndex].name);
  takeDueShots(g_runTime);
  g_driver->swapBuffers();
  if (reach != nullptr) reach(FrameReach::kAll, context);
  frameStatsRecord(layoutIndex);
}

}  // namespace

void demoFrame() { playFrame(nullptr, nullptr); }

void demoFrameAhead(void (*reach)(FrameReach reach, void* context), void* context) { playFrame(reach, context); }

void demoShutdown() {
  GL_ERROR_CHECK();
  g_playing = 0;
  frameStatsFree();
  musicStop();
  unloadLayouts();
  GL_ERROR_CHECK();
  destroyBitmapFont();
  GL_ERROR_CHECK();
  destroyFlareSet();
  if (g_loader != nullptr) {
    g_loader->unload();
    trackedDelete(g_loader);
    g_loader = nullptr;
  }
  GL_ERROR_CHECK();
  overlayFree();
}

float demoFrameTime() { return g_clock.frame; }
float demoRunTime() { return g_runTime; }
long long demoFramesUndrawn() { return g_framesUndrawn; }

void demoCheckLayouts() {
  for (int i = 0; i < g_timeline.layoutCount; ++i) {
    const FrameSegment* first = g_timeline.layouts[i].segments;
    if (first == nullptr) continue;
    while (first->next != nullptr) first = first->next;  // newest first: the last is the earliest
    // The layer time at the stretch's first frame (frame - begin - timeShift).
    // Not through findSegment: a stretch's first frame is also the last
    // frame of the one before it, which the lookup finds first.
    renderLayout(*g_layouts[i], 0.0f, static_cast<float>(-first->timeShift));
    GL_ERROR_CHECK();
  }
}

float demoEndFrame() {
  if (g_timeline.lastFrame != kNoLastFrame) return static_cast<float>(g_timeline.lastFrame);
  int last = 0;
  for (int i = 0; i < g_timeline.layoutCount; ++i)
    for (const FrameSegment* s = g_timeline.layouts[i].segments; s != nullptr; s = s->next)
      if (s->end + 1 > last) last = s->end + 1;
  return static_cast<float>(last);
}

PLAYER_3DS* demoScene(int index) {
  int seen = 0;
  for (int i = 0; i < g_timeline.layoutCount; ++i) {
    const Layout& layout = *g_layouts[i];
    for (int k = -1; k < layout.textureLayerCount; ++k) {
      PLAYER_3DS* scene = k < 0 ? layout.mainLayer.scene : layout.textureLayers[k].scene;
      if (scene != nullptr && seen++ == index) return scene;
    }
  }
  return nullptr;
}

DemoCounts demoCounts() {
  DemoCounts c{};
  c.layouts = g_timeline.layoutCount;
  auto countLayer = [&c](const Layer& layer) {
    ++c.layers;
    if (layer.scene == nullptr) return;
    ++c.scenes;
    c.materials += layer.scene->materialCount > 0 ? layer.scene->materialCount - 1 : 0;  // slot 0 is the placeholder
  };
  for (int i = 0; i < g_timeline.layoutCount; ++i) {
    countLayer(g_layouts[i]->mainLayer);
    for (int k = 0; k < g_layouts[i]->textureLayerCount; ++k) countLayer(g_layouts[i]->textureLayers[k]);
  }
  for (const CachedTexture* t = g_driver != nullptr ? g_driver->textureCache : nullptr; t != nullptr; t = t->next)
    ++c.textures;
  return c;
}
