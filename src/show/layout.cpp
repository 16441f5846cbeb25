// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/layout.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/fatal_error.h"
#include "core/log.h"
#include "parse/parse.h"
#include "show/scene_script.h"
#include "show/scene_script_local.h"

namespace {

// The keys of one layout file, kept between reading its text and loading its layers. loadLayout
// starts it zeroed and releases each string once the layer it names is loaded. Lines are stored as
// numbers because the text is freed before the first layer script is opened.
struct LayoutKeys {
  char* mainScript;
  int mainLine;  // the line of each key in the file, for messages about what it names
  int layerLines[kTextureLayerSlots];
  int alphaBeginLines[kTextureLayerSlots];  // of "Abeg_frame_K"
  // From 0 to kMaxTextureLayers once read, so an index below it fits every array here.
  int layerCount;
  char* layerScripts[kTextureLayerSlots];
  char* materialNames[kTextureLayerSlots];
  AlphaLine alphaLines[kTextureLayerSlots];
};

// `format` holds one %i, which takes k: "Abeg_val_%i" with k = 3 looks up "Abeg_val_3".
float indexedFloat(const ScriptBlock& b, const char* format, int k) {
  char key[64];
  std::snprintf(key, sizeof key, format, k);
  return scriptFloat(b, key, 1);
}

char* indexedString(const ScriptBlock& b, const char* format, int k) {
  char key[64];
  std::snprintf(key, sizeof key, format, k);
  return scriptString(b, key, 1);
}

// The line `key` stands on, 0 when it is not in the block.
int lineOfKey(const ScriptBlock& b, const char* key, const char* text) {
  // The quotes are part of the search text, which keeps "Layer1" apart from "Layer10".
  char quoted[80];
  std::snprintf(quoted, sizeof quoted, "\"%s\"", key);
  const char* at = Parser::keyPlace(quoted, b.text, b.length);
  if (at == nullptr) return 0;
  int line = 1;
  for (const char* p = text; p < at; ++p) line += *p == '\n';
  return line;
}

void readLayerKeys(const ScriptBlock& b, int k, LayoutKeys* keys, const char* text) {
  keys->layerScripts[k] = indexedString(b, "Layer%i", k);
  char name[32];
  std::snprintf(name, sizeof name, "Layer%i", k);
  keys->layerLines[k] = lineOfKey(b, name, text);
  keys->materialNames[k] = indexedString(b, "Material%i", k);
  char key[64];
  std::snprintf(key, sizeof key, "Alpha_line_%i", k);
  AlphaLine& line = keys->alphaLines[k];
  // Without the flag the ramp stays all 0, as loadLayout zeroed it, and its equal frames pass the
  // order check there.
  if (scriptFlag(b, key) != 1) return;
  line.Alpha_line = 1.0f;
  line.Abeg_val = clampUnit(indexedFloat(b, "Abeg_val_%i", k));
  line.Abeg_frame = indexedFloat(b, "Abeg_frame_%i", k);
  std::snprintf(name, sizeof name, "Abeg_frame_%i", k);
  keys->alphaBeginLines[k] = lineOfKey(b, name, text);
  line.Aend_val = clampUnit(indexedFloat(b, "Aend_val_%i", k));
  line.Aend_frame = indexedFloat(b, "Aend_frame_%i", k);
}

// Only the file's first block counts. A file that cannot be opened or holds
// no block leaves the keys empty; the main layer then fails to load.
void readLayoutFile(const char* fileName, LayoutKeys* keys, ReadingFile* reading) {
  Parser::TextFile file;
  switch (Parser::readTextFile(fileName, &file)) {
    case Parser::FileStatus::kCannotOpen:
      // This place outlives the return: the main layer then fails on an empty script name, and the
      // message can still say why.
      reading->setPlace(nullptr, "cannot be opened");
      return;
    case Parser::FileStatus::kReadError:
      Parser::fatalCheckAt(__LINE__, __FILE__, "Parser::File read error !", 1823, nullptr, "empty or unreadable");
    case Parser::FileStatus::kRead:
      break;
  }
  reading->setText(file.text, file.length);
  int blockLength = 0;
  const char* block = Parser::findBlock(file.text, file.length, &blockLength);
  if (block != nullptr) {
    KeysRead read;
    const ScriptBlock b{block, blockLength, &read};
    reading->setPlace(block, nullptr);
    keys->mainScript = scriptString(b, "MainLayer", 1);
    keys->mainLine = lineOfKey(b, "MainLayer", file.text);
    // A missing count reads as 0 and a negative one becomes 0 below: the layout then has a main
    // layer only.
    const int count = roundValue(scriptFloat(b, "NumOfLayers", 0));
    if (count > kMaxTextureLayers) {
      char what[96];
      std::snprintf(what, sizeof what, "key \"NumOfLayers\": at most %i", kMaxTextureLayers);
      FATAL_AT("Bad value !", Parser::keyPlace("\"NumOfLayers\"", block, blockLength), what);
    }
    keys->layerCount = count > 0 ? count : 0;
    for (int k = 0; k < keys->layerCount; ++k) readLayerKeys(b, k, keys, file.text);
    // Has to follow the last lookup, or keys still to be read would be reported. With a count of
    // 3, "Layer3" is not looked up, as the indexes are 0 to 2.
    warnUnreadKeys(b, read, "layout");
  } else {
    reading->setPlace(nullptr, "the file holds no block");
  }
  // The text goes; the lines of the keys stay for what the layers report.
  reading->setText(nullptr, 0);
  // Without a block the place stays, to explain why the main layer cannot load.
  if (block != nullptr) reading->setPlace(nullptr, nullptr);
  // Freed last: the block, the key places and the reading's text all point into this buffer.
  Parser::freeTextFile(&file);
}

// Scripts load into the one current layer, which is then copied out. The engine mark must be reset
// first, or the engine block of the second script would be refused as a duplicate.
void loadLayerInto(const char* script, Layer* into) {
  resetEngineSeen();
  clearCurrentLayer();
  // With no main script name the reader reports the file it cannot open.
  loadLayer(script != nullptr ? script : "");
  // A plain byte copy: pointers are carried over, not what they point to, so the copy in the
  // layout is the one to unload.
  std::memcpy(into, currentLayer(), sizeof *into);
}

}  // namespace

// Gathers all the keys first, then loads the scripts. `reading` lives through both steps, so a
// failing script can be traced to the layout line that named it. Whatever `layout` held before is
// overwritten, not unloaded.
void loadLayout(const char* fileName, Layout* layout) {
  std::memset(layout, 0, sizeof *layout);
  LayoutKeys keys{};
  ReadingFile reading(fileName);
  readLayoutFile(fileName, &keys, &reading);

  writeLog("\n PROGRAM: -- Main layout name [%s] ", keys.mainScript != nullptr ? keys.mainScript : "");
  if (keys.mainLine > 0) {
    reading.setLine(keys.mainLine);
    reading.setPlace(nullptr, "key \"MainLayer\"");
  }
  loadLayerInto(keys.mainScript, &layout->mainLayer);
  releaseScriptString(keys.mainScript);

  layout->textureLayerCount = keys.layerCount;
  for (int k = 0; k < keys.layerCount; ++k) {
    char what[96];
    std::snprintf(what, sizeof what, "key \"Layer%i\"", k);
    reading.setLine(keys.layerLines[k]);
    reading.setPlace(nullptr, what);
    loadLayerInto(keys.layerScripts[k], &layout->textureLayers[k]);
    // Copied because the key string is released below; a name over 255 characters is cut.
    std::snprintf(layout->targetMaterialNames[k], sizeof layout->targetMaterialNames[k], "%s", keys.materialNames[k]);
    const AlphaLine& line = keys.alphaLines[k];
    layout->alphaLines[k] = line;
    // Equal frames pass. With begin 20 and end 10, alphaLineValue would jump from one value to the
    // other at frame 20 with no ramp.
    if (line.Abeg_frame > line.Aend_frame) {
      std::snprintf(what, sizeof what, "key \"Abeg_frame_%i\" must not be above \"Aend_frame_%i\"", k, k);
      reading.setLine(keys.alphaBeginLines[k]);
      reading.setPlace(nullptr, what);
      FATAL("Bad value !");
    }
    writeLog("\n PROGRAM: -- Alpha chanel for this layer: %f %f %f %f %f ", line.Alpha_line, line.Abeg_val,
             line.Abeg_frame, line.Aend_val, line.Aend_frame);
    releaseScriptString(keys.layerScripts[k]);
    releaseScriptString(keys.materialNames[k]);
  }
}

// unloadLayer takes no argument and works on the current layer, so each layer is selected first.
void unloadLayout(Layout* layout) {
  selectLayer(layout->mainLayer);
  unloadLayer();
  for (int k = 0; k < layout->textureLayerCount; ++k) {
    selectLayer(layout->textureLayers[k]);
    unloadLayer();
  }
}

float alphaLineValue(const AlphaLine& line, float t, float frameLoop) {
  // For t from 0 up, e stays below frameLoop, so a ramp that begins at or after the loop's end is
  // never reached and the result stays Abeg_val.
  const float e = std::fmod(t, frameLoop);
  float a;
  if (e < line.Abeg_frame) {
    a = line.Abeg_val;
  } else if (e > line.Aend_frame) {
    a = line.Aend_val;
  } else {
    // With 0.2 at frame 10, 1.0 at frame 30, a loop of 100 and t = 120: e is 20, halfway, and a =
    // 0.2 + 10 / 20 * 0.8 = 0.6.
    a = line.Abeg_val + (e - line.Abeg_frame) / (line.Aend_frame - line.Abeg_frame) * (line.Aend_val - line.Abeg_val);
  }
  // An empty ramp (equal frames) divides 0 by 0: that counts as 0.
  return clampUnit(a);
}
