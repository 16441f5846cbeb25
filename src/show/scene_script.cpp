// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/scene_script.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "core/fatal_error.h"
#include "core/gl_error.h"
#include "layer/layer.h"
#include "parse/parse.h"
#include "show/scene_script_local.h"

namespace {

// Reads a scene script into the current layer, block by block. readSceneScript finds the blocks in
// file order, and readBlock hands each one to the reader listed for its class name. g_engineSeen
// is shared by all of them: it enforces that the engine block comes first and only once, and tells
// loadLayer whether there was one. It stays set after a script ends, so resetEngineSeen has to run
// before the next script.
int g_engineSeen = 0;

struct ClassEntry {
  const char* name;
  void (*read)(const ScriptBlock& b);
};

// Class names are compared byte for byte; a block of any other class is
// skipped.
constexpr ClassEntry kClasses[] = {
    {"engine", readEngineClass},
    {"ShadowParas", readShadowParasClass},
    {"fog", readFogClass},
    {"HideByName", readHideByNameClass},
    {"NoLightByName", readNoLightByNameClass},
    {"NoShadowByName", readNoShadowByNameClass},
    {"DisableLight", readDisableLightClass},
    {"CameraEvent", readCameraEventClass},
    {"SkyBox", readSkyBoxClass},
    {"flare", readFlareClass},
    {"particle", readParticleClass},
    {"metaballs", readMetaballsClass},
    {"TorusKnot", readTorusKnotClass},
    {"Tackle", readTackleClass},
    {"AnimChar", readAnimCharClass},
};

void readBlock(ScriptBlock b, ReadingFile* reading) {
  KeysRead read;
  b.read = &read;
  reading->setPlace(b.text, "block");
  char* className = scriptString(b, "classname", 1);
  char what[192];
  std::snprintf(what, sizeof what, "block \"%s\"", className);
  reading->setPlace(b.text, what);
  const bool isEngine = std::strcmp(className, "engine") == 0;
  if (!isEngine && g_engineSeen == 0) FATAL("Engine class must be first in scriptfile !");
  if (isEngine) {
    if (g_engineSeen == 1) FATAL("More than one engine instances in one script !");
    g_engineSeen = 1;
  }
  for (const ClassEntry& entry : kClasses)
    if (std::strcmp(className, entry.name) == 0) {
      entry.read(b);
      // A block of a class nobody knows is skipped whole, as it always was.
      warnUnreadKeys(b, read, className);
      break;
    }
  releaseScriptString(className);
}

}  // namespace

void resetEngineSeen() { g_engineSeen = 0; }

void readSceneScript(const char* scriptPath) {
  // No name at all: the place that should have named one says where.
  std::optional<ReadingFile> reading;
  if (scriptPath[0] != '\0') reading.emplace(scriptPath);
  Parser::TextFile file;
  switch (Parser::readTextFile(scriptPath, &file)) {
    case Parser::FileStatus::kCannotOpen:
      Parser::fatalCheckAt(__LINE__, __FILE__, "Parser::Cannot open file !", 1074, nullptr,
                           reading ? "cannot be opened" : nullptr);
    case Parser::FileStatus::kReadError:
      Parser::fatalCheckAt(__LINE__, __FILE__, "Parser::File read error !", 1082, nullptr, "empty or unreadable");
    case Parser::FileStatus::kRead:
      break;
  }
  if (!reading) reading.emplace(scriptPath);
  reading->setText(file.text, file.length);
  int offset = 0;
  while (offset < file.length) {
    int blockLength = 0;
    const char* block = Parser::findBlock(file.text + offset, file.length - offset, &blockLength);
    if (block == nullptr) break;
    readBlock(ScriptBlock{block, blockLength}, &*reading);
    offset = static_cast<int>(block - file.text) + blockLength + 1;
  }
  Parser::freeTextFile(&file);
}

void loadLayer(const char* scriptPath) {
  GL_ERROR_CHECK();
  clearCurrentLayer();
  std::snprintf(currentLayer()->scriptName, sizeof currentLayer()->scriptName, "%s", scriptPath);
  readSceneScript(scriptPath);
  // A script without any block would leave the layer without a scene to
  // draw; it is refused now rather than on its first frame.
  if (g_engineSeen == 0) {
    ReadingFile where(scriptPath);
    FATAL_AT("Engine class must be first in scriptfile !", nullptr, "the script holds no block");
  }
  GL_ERROR_CHECK();
}
