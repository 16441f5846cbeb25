// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/scene_script.h"

#include <cstring>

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

void readBlock(const ScriptBlock& b) {
  char* className = scriptString(b, "classname", 1);
  const bool isEngine = std::strcmp(className, "engine") == 0;
  // Checked before the class lookup, so even a block of an unknown class is fatal when it stands
  // ahead of the engine block.
  if (!isEngine && g_engineSeen == 0) FATAL("Engine class must be first in scriptfile !");
  if (isEngine) {
    if (g_engineSeen == 1) FATAL("More than one engine instances in one script !");
    g_engineSeen = 1;
  }
  for (const ClassEntry& entry : kClasses)
    if (std::strcmp(className, entry.name) == 0) {
      entry.read(b);
      break;
    }
  releaseScriptString(className);
}

}  // namespace

void resetEngineSeen() { g_engineSeen = 0; }

void readSceneScript(const char* scriptPath) {
  Parser::TextFile file;
  switch (Parser::readTextFile(scriptPath, &file)) {
    case Parser::FileStatus::kCannotOpen:
      PARSER_FATAL("Parser::Cannot open file !", 1074);
    case Parser::FileStatus::kReadError:
      PARSER_FATAL("Parser::File read error !", 1082);
    case Parser::FileStatus::kRead:
      break;
  }
  int offset = 0;
  while (offset < file.length) {
    int blockLength = 0;
    const char* block = Parser::findBlock(file.text + offset, file.length - offset, &blockLength);
    // Text after the last block is ignored.
    if (block == nullptr) break;
    readBlock(ScriptBlock{block, blockLength});
    // Continues just past the closing brace: a block at offset 10 with its '}' 40 characters
    // further on makes the next search start at 51.
    offset = static_cast<int>(block - file.text) + blockLength + 1;
  }
  Parser::freeTextFile(&file);
}

void loadLayer(const char* scriptPath) {
  GL_ERROR_CHECK();
  clearCurrentLayer();
  readSceneScript(scriptPath);
  // A script without any block would leave the layer without a scene to
  // draw; it is refused now rather than on its first frame.
  if (g_engineSeen == 0) FATAL("Engine class must be first in scriptfile !");
  GL_ERROR_CHECK();
}
