// SPDX-License-Identifier: GPL-2.0-or-later
// Checks shared by the 3DS reader tests: what a read wrote to the log, and
// whether a database read from arbitrary bytes keeps every promise of the
// reader's header (indices in range, names terminated, arrays where counts
// say).
#pragma once

#include <cstddef>
#include <string>

#include "reader3ds/reader3ds.h"

// program.log of the current folder, looked at piece by piece.
class LogWatch {
 public:
  LogWatch();
  // What was appended since the last call (or since construction).
  std::string fresh();

 private:
  size_t seen_ = 0;
};

// The line a refused read logs for the chunk with `id` at `offset`.
std::string badChunkText(int id, size_t offset);

void expectWellFormed(const Scene3ds& scene);
