// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a data file whole for the script reader.
#include <cstdio>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "parse/parse.h"
#include "platform/platform.h"

namespace Parser {
namespace {

// The file's size by seeking to its end; -1 when it cannot be told or does
// not fit the tracker's int sizes.
long fileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size < 0 || size >= 0x7fffffff ? -1 : size;
}

}  // namespace

FileStatus readTextFile(const char* name, TextFile* out) {
  *out = TextFile{nullptr, 0};
  FILE* file = platform::openDataFile(name, "rb");
  if (file == nullptr) {
    logRefusedDataFile(name);
    return FileStatus::kCannotOpen;
  }

  const long size = fileSize(file);
  if (size <= 0) {
    std::fclose(file);
    return FileStatus::kReadError;
  }
  // One byte more than the text: the readers may peek one byte past the end
  // and must find a zero there. The tracker hands out zero-filled blocks.
  char* text = static_cast<char*>(TRACKED_MALLOC(static_cast<int>(size) + 1));
  if (text == nullptr) FATAL("Null pointer !");
  const size_t got = std::fread(text, 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got != static_cast<size_t>(size)) {
    TRACKED_FREE(text);
    return FileStatus::kReadError;
  }
  *out = TextFile{text, static_cast<int>(size)};
  return FileStatus::kRead;
}

void freeTextFile(TextFile* file) {
  if (file->text != nullptr) TRACKED_FREE(file->text);
  *file = TextFile{nullptr, 0};
}

}  // namespace Parser
