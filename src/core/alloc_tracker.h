// SPDX-License-Identifier: GPL-2.0-or-later
// The allocation tracker: every long-lived block of the program comes from
// debugMalloc and goes back through debugFree, so that overruns, bad
// releases and blocks left at exit show up in the log. The table lives for
// the whole process; allocReport at shutdown lists what is still held.
// Main thread only: the music mixer thread never allocates through it.
#pragma once

#include <new>
#include <utility>

constexpr int kMaxTrackedBlocks = 45000;

// A zero-filled block of `size` bytes recorded with the caller's place, or
// null for sizes below 1. Runs out of memory or table slots fatally.
void* debugMalloc(int size, int line, const char* file);
// Releases a block from debugMalloc. Null, unknown and already released
// pointers are logged and left alone; an overwritten guard is logged and the
// block released all the same.
void debugFree(void* block, int line, const char* file);
// Bytes held by live tracked blocks.
int memoryWasted();
// For harnesses that watch a fatal exit in-process (the fuzz targets): the
// process end would have released whatever the failed read held, so the
// harness notes the serial before the read and releases every block
// allocated from it on after the exit, without guard checks or log lines.
unsigned long nextAllocationSerial();
void releaseBlocksFrom(unsigned long serial);
// Logs every block still allocated, in table order.
void allocReport();

#define TRACKED_MALLOC(size) debugMalloc((size), __LINE__, __FILE__)
#define TRACKED_FREE(block) debugFree((block), __LINE__, __FILE__)

// Objects live in tracked storage too: creation records the caller's place,
// destruction reports the file "delete" and line 0.
template <class T, class... Args>
T* trackedNew(int line, const char* file, Args&&... args) {
  void* storage = debugMalloc(static_cast<int>(sizeof(T)), line, file);
  if (storage == nullptr) return nullptr;
  return new (storage) T(std::forward<Args>(args)...);
}

template <class T>
void trackedDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  debugFree(object, 0, "delete");
}

#define TRACKED_NEW(Type, ...) trackedNew<Type>(__LINE__, __FILE__ __VA_OPT__(, ) __VA_ARGS__)

// A tracked copy of a C string (for names that are kept).
char* trackedStrdup(const char* text, int line, const char* file);
