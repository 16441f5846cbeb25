// SPDX-License-Identifier: GPL-2.0-or-later
// A tracked block is the caller's bytes, 4 zero bytes, then 4 guard bytes
// 'f'. The table is a fixed array searched linearly: cheap enough because
// the program allocates in large blocks at load time, never per frame.
#include <cstdlib>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"

namespace {

constexpr int kMaxBlock = 1048576;  // larger blocks are logged, then allocated
constexpr int kGuardOffset = 4;     // guard starts this far past the caller's bytes
constexpr int kGuardSize = 4;
constexpr char kGuardByte = 'f';

struct AllocEntry {
  void* block;
  unsigned long serial;  // order of allocation, for releaseBlocksFrom
  int size;
  int line;
  char file[64];
};

AllocEntry g_table[kMaxTrackedBlocks];
// No entry below this index is free; lets a run of allocations skip the
// used front of the table without changing which slot is taken.
int g_lowestFree = 0;
// No entry at or above this index has ever been used: the searches for a
// block stop here instead of walking the whole table.
int g_usedEnd = 0;
// Kept up to date by every allocation and release, so that asking for the
// total after every input of a fuzzing run costs nothing.
long long g_liveBytes = 0;
unsigned long g_nextSerial = 1;

int findFreeSlot() {
  for (int i = g_lowestFree; i < kMaxTrackedBlocks; ++i)
    if (g_table[i].block == nullptr) return i;
  return -1;
}

bool guardIntact(const AllocEntry& entry) {
  const char* guard = static_cast<const char*>(entry.block) + entry.size + kGuardOffset;
  for (int i = 0; i < kGuardSize; ++i)
    if (guard[i] != kGuardByte) return false;
  return true;
}

}  // namespace

void* debugMalloc(int size, int line, const char* file) {
  if (size < 1) {
    writeLog("\n PROGRAM: -- DEBUG: malloc(0) at %s %i ", file, line);
    return nullptr;
  }
  if (size > kMaxBlock) writeLog("\n PROGRAM: -- DEBUG: LARGE_BLOCK at %s %i -- size %i", file, line, size);
  const size_t total = static_cast<size_t>(size) + kGuardOffset + kGuardSize;
  char* area = static_cast<char*>(std::malloc(total));
  if (area == nullptr) FATAL("Out Of Memory !");
  std::memset(area, 0, total);
  std::memset(area + size + kGuardOffset, kGuardByte, kGuardSize);
  const int slot = findFreeSlot();
  if (slot < 0) {
    std::free(area);
    FATAL("DEBUG: __MAX_ALLOCS__ error !");
  }
  AllocEntry& entry = g_table[slot];
  entry.block = area;
  entry.serial = g_nextSerial++;
  entry.size = size;
  entry.line = line;
  std::memset(entry.file, 0, sizeof entry.file);
  if (file != nullptr) std::strncpy(entry.file, file, sizeof entry.file - 1);
  g_lowestFree = slot + 1;
  if (slot >= g_usedEnd) g_usedEnd = slot + 1;
  g_liveBytes += size;
  return area;
}

void debugFree(void* block, int line, const char* file) {
  if (block == nullptr) {
    writeLog("\n PROGRAM: -- DEBUG: free(0) at %s %i ", file, line);
    return;
  }
  for (int i = 0; i < g_usedEnd; ++i) {
    AllocEntry& entry = g_table[i];
    if (entry.block != block) continue;
    if (!guardIntact(entry))
      writeLog("\n PROGRAM: -- DEBUG: TabOVERLOAD at %s %i [ptrsize: %i ]", file, line, entry.size);
    entry.block = nullptr;
    if (i < g_lowestFree) g_lowestFree = i;
    g_liveBytes -= entry.size;
    std::free(block);
    return;
  }
  writeLog("\n PROGRAM: -- DEBUG: free(BadPointer) at %s %i ", file, line);
}

int memoryWasted() { return static_cast<int>(g_liveBytes); }

unsigned long nextAllocationSerial() { return g_nextSerial; }

void releaseBlocksFrom(unsigned long serial) {
  for (int i = 0; i < g_usedEnd; ++i) {
    AllocEntry& entry = g_table[i];
    if (entry.block == nullptr || entry.serial < serial) continue;
    g_liveBytes -= entry.size;
    std::free(entry.block);
    entry.block = nullptr;
    if (i < g_lowestFree) g_lowestFree = i;
  }
}

void allocReport() {
  writeLog("\n PROGRAM: -- DEBUG: Alloc Raport: ");
  for (const AllocEntry& entry : g_table)
    if (entry.block != nullptr)
      writeLog("\n PROGRAM: -- DEBUG: Pointer at %s %i - still allocated !", entry.file, entry.line);
  writeLog("\n PROGRAM: -- DEBUG: End of alloc raport.");
}

char* trackedStrdup(const char* text, int line, const char* file) {
  const int length = static_cast<int>(std::strlen(text));
  char* copy = static_cast<char*>(debugMalloc(length + 1, line, file));
  if (copy != nullptr) std::memcpy(copy, text, static_cast<size_t>(length));
  return copy;
}
