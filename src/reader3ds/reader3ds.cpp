// SPDX-License-Identifier: GPL-2.0-or-later
// Entry points of the 3DS reader: reading from a data file or from bytes in
// memory, releasing the database, and the lookups by name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/alloc_tracker.h"
#include "core/log.h"
#include "platform/platform.h"
#include "reader3ds/reader3ds_local.h"

namespace {

using namespace reader3ds;

// The outermost chunk: a scene (0x4D4D), a project or material library
// file holding the same sections, or a bare editor section.
bool readSections(Context& ctx, SceneBuild& scene) {
  Chunk top;
  if (!readTopChunk(ctx, &top)) return false;
  if (top.id == kEditor) return readEditor(ctx, top, scene);
  if (top.id != kMain && top.id != kProjectMain && top.id != kLibraryMain)
    return fail(ctx, top.id, 0, "not a 3DS scene");
  ChildWalker walker(ctx, top, top.data);
  Chunk section;
  while (walker.next(&section)) {
    bool ok = true;
    if (section.id == kEditor) ok = readEditor(ctx, section, scene);
    if (section.id == kKeyframer) ok = readKeyframer(ctx, section, scene);
    if (!ok) return false;
  }
  return !ctx.failed;
}

Scene3ds* readChecked(Context& ctx) {
  if (ctx.size > kMaxInputBytes) {
    fail(ctx, 0, 0, "file larger than any scene");
    return nullptr;
  }
  if (ctx.size < 6) {
    fail(ctx, 0, 0, "file shorter than a chunk header");
    return nullptr;
  }
  SceneBuild scene;
  Hierarchy hierarchy;
  if (!readSections(ctx, scene) || !resolveHierarchy(ctx, scene, &hierarchy)) return nullptr;
  return packScene(ctx, scene, hierarchy);
}

// Reads at most one byte more than any scene may have, so that an
// oversized file is refused without being read whole.
bool readAll(FILE* file, std::vector<unsigned char>* bytes) {
  unsigned char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes->insert(bytes->end(), buffer, buffer + got);
    if (bytes->size() > kMaxInputBytes) break;
  }
  return std::ferror(file) == 0;
}

template <class Record>
const Record* findByName(const Record* records, int count, const char* name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(records[i].name, name) == 0) return &records[i];
  return nullptr;
}

}  // namespace

Scene3ds* read3dsMemory(const unsigned char* data, size_t size, char* why, int whySize) {
  Context ctx;
  ctx.data = data;
  ctx.size = data != nullptr ? size : 0;
  // The intermediate containers can only outgrow memory on a file far
  // beyond any scene; that ends the read like any other damage.
  Scene3ds* scene = nullptr;
  try {
    scene = readChecked(ctx);
  } catch (const std::bad_alloc&) {
    fail(ctx, 0, 0, "out of memory");
  }
  if (scene == nullptr && why != nullptr && whySize > 0)
    std::snprintf(why, static_cast<size_t>(whySize), "%s", ctx.why[0] != '\0' ? ctx.why : "not a 3ds scene");
  return scene;
}

Scene3ds* read3dsFile(const char* path, char* why, int whySize) {
  auto say = [why, whySize](const char* text) {
    if (why != nullptr && whySize > 0) std::snprintf(why, static_cast<size_t>(whySize), "%s", text);
  };
  FILE* file = platform::openDataFile(path, "rb");
  if (file == nullptr) {
    const int error = errno;
    logRefusedDataFile(path);
    say(std::strerror(error));
    writeLog("\n PLAYER_3DS:: cannot open %s", path != nullptr ? path : "(null)");
    return nullptr;
  }
  std::vector<unsigned char> bytes;
  const bool ok = readAll(file, &bytes);
  std::fclose(file);
  if (!ok) {
    say("cannot be read");
    writeLog("\n PLAYER_3DS:: cannot read %s", path);
    return nullptr;
  }
  return read3dsMemory(bytes.data(), bytes.size(), why, whySize);
}

void freeScene3ds(Scene3ds* scene) {
  if (scene != nullptr) TRACKED_FREE(scene);
}

const Material3ds* findMaterial3ds(const Scene3ds& scene, const char* name) {
  return findByName(scene.materials, scene.materialCount, name);
}

const Mesh3ds* findMesh3ds(const Scene3ds& scene, const char* name) {
  return findByName(scene.meshes, scene.meshCount, name);
}

const ObjectNode3ds* findObjectNode3ds(const Scene3ds& scene, const char* listName) {
  if (listName == nullptr) return nullptr;
  for (int i = 0; i < scene.objectNodeCount; ++i)
    if (std::strcmp(scene.objectNodes[i].listName, listName) == 0) return &scene.objectNodes[i];
  return nullptr;
}
