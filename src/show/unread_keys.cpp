// SPDX-License-Identifier: GPL-2.0-or-later
// Keys of a block that its reader never looked up. The readers look keys up
// by name and ignore everything else, so a misspelt key ("curvep") would
// otherwise just leave its value unset without a word.
#include <cstdio>

#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "show/scene_script_local.h"

namespace {

bool wordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void warn(const char* place, const char* key, int keyLength, const char* blockName) {
  char line[768];
  std::snprintf(line, sizeof line, "%s: key \"%.*s\" is not read by the block \"%s\" (misspelt?)", place, keyLength,
                key, blockName);
  writeLog("\n PROGRAM: -- WARNING: %s ", line);
  if (g_run.check) std::fprintf(stderr, "vexmont: warning: %s\n", line);
}

}  // namespace

bool KeysRead::holds(const char* place) const {
  for (int i = 0; i < count; ++i)
    if (places[i] == place) return true;
  return false;
}

// The block's inside as the readers see it: comments, nested blocks and
// values do not hold keys; a key is a word between double quotes.
void warnUnreadKeys(const ScriptBlock& b, const KeysRead& read, const char* blockName) {
  const char* text = b.text + 1;
  const int end = b.length - 1;
  for (int i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '/' && i + 1 < end && text[i + 1] == '/') {
      while (i < end && text[i] != '\n') ++i;
    } else if (c == '{') {
      for (int depth = 0; i < end; ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) break;
      }
    } else if (c == '"' && i + 1 < end && text[i + 1] == '<') {
      while (i + 1 < end && !(text[i] == '>' && text[i + 1] == '"')) ++i;
      ++i;
    } else if (c == '"') {
      int k = i + 1;
      while (k < end && wordChar(text[k])) ++k;
      if (k == i + 1 || k >= end || text[k] != '"') continue;
      if (!read.holds(text + i)) {
        char place[512];
        ReadingFile::describePlace(text + i, place, sizeof place);
        warn(place, text + i + 1, k - i - 1, blockName);
      }
      i = k;
    }
  }
}
