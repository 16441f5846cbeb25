// SPDX-License-Identifier: GPL-2.0-or-later
// Frame lists (".ANI" files): a "MatFrames" count and one picture name per
// frame, "Frame0", "Frame1", ...
#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/material.h"
#include "parse/parse.h"

namespace {
constexpr int kFrameListReadError = 3302;
constexpr int kMaxFrames = 2048;
}  // namespace

char** readMatFrames(const char* path, int* count) {
  ReadingFile reading(path);
  Parser::TextFile file{};
  const Parser::FileStatus status = Parser::readTextFile(path, &file);
  if (status == Parser::FileStatus::kCannotOpen) return nullptr;
  if (status == Parser::FileStatus::kReadError)
    Parser::fatalCheckAt(__LINE__, __FILE__, "Parser::File read error !", kFrameListReadError, nullptr,
                         "empty or unreadable");
  reading.setText(file.text, file.length);
  int blockLength = 0;
  const char* block = Parser::findBlock(file.text, file.length, &blockLength);
  if (block == nullptr) {
    // No block means no "MatFrames": report it as the missing required key.
    block = "{}";
    blockLength = 1;
  }
  const float frames = Parser::readFloat("\"MatFrames\"", 1, block, blockLength);
  // Rounded, and checked before it becomes an int: a huge or infinite count
  // has no int value.
  const float rounded = frames + 0.5f;
  if (!(rounded >= 1.0f && rounded < kMaxFrames + 1.0f)) {
    char what[96];
    std::snprintf(what, sizeof what, "key \"MatFrames\" must be 1 to %i", kMaxFrames);
    FATAL_AT("Bad value !", Parser::keyPlace("\"MatFrames\"", block, blockLength), what);
  }
  const int n = static_cast<int>(rounded);
  char** names = static_cast<char**>(TRACKED_MALLOC(static_cast<int>(sizeof(char*)) * n));
  if (names == nullptr) FATAL("Null pointer !");
  for (int i = 0; i < n; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "\"Frame%i\"", i);
    names[i] = Parser::readString(key, 1, block, blockLength);
  }
  Parser::freeTextFile(&file);
  *count = n;
  return names;
}

void freeMatFrames(char** names, int count) {
  if (names == nullptr) return;
  for (int i = 0; i < count; ++i) TRACKED_FREE(names[i]);
  TRACKED_FREE(names);
}
