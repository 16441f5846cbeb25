// SPDX-License-Identifier: GPL-2.0-or-later
// The reader of every text data file: any bytes as a file, every block
// found, every typed read over every block with keys of the real formats.
// Promises: the text is terminated where its length says; a block starts at
// '{' and ends at '}' inside the text; booleans are 0 or 1; strings are
// terminated and no longer than their block.
#include <cstring>

#include "core/alloc_tracker.h"
#include "fuzz_support.h"
#include "parse/parse.h"

namespace {

constexpr const char* kKeys[] = {"\"classname\"", "\"filename\"", "\"frameloop\"", "\"origin\"",  "\"name\"",
                                 "\"MatFrames\"", "\"Frame0\"",   "\"Alpha\"",     "\"Textured\"", "\"MainLayer\""};

void readEveryWay(const char* block, int blockLength) {
  for (const char* key : kKeys) {
    (void)Parser::readFloat(key, 0, block, blockLength);
    (void)Parser::readVector3(key, 0, block, blockLength);
    const int flag = Parser::readBool(key, 0, block, blockLength);
    fuzz::require(flag == 0 || flag == 1);
    char* text = Parser::readString(key, 0, block, blockLength);
    if (text != nullptr) {
      fuzz::require(static_cast<int>(std::strlen(text)) <= blockLength);
      TRACKED_FREE(text);
    }
  }
}

void readFile() {
  Parser::TextFile file{};
  if (Parser::readTextFile(fuzz::Input::kFileName, &file) != Parser::FileStatus::kRead) return;
  fuzz::require(file.length > 0 && file.text[file.length] == '\0');
  const char* rest = file.text;
  int restLength = file.length;
  int blockLength = 0;
  const char* last = nullptr;
  int lastLength = 0;
  while (const char* block = Parser::findBlock(rest, restLength, &blockLength)) {
    fuzz::require(block >= rest && blockLength > 0 && block + blockLength < rest + restLength);
    fuzz::require(block[0] == '{' && block[blockLength] == '}');
    readEveryWay(block, blockLength);
    last = block;
    lastLength = blockLength;
    const int consumed = static_cast<int>(block - rest) + blockLength + 1;
    rest += consumed;
    restLength -= consumed;
  }
  // A required read that fails ends the program; tried last, on the last
  // block, so that it does not hide the blocks before it.
  if (last != nullptr) TRACKED_FREE(Parser::readString("\"classname\"", 1, last, lastLength));
  Parser::freeTextFile(&file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives(readFile);
  return 0;
}
