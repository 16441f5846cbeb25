// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"

// The readers open their files through fopen or fdopen; the link wraps
// those and fclose (-Wl,--wrap) so that the files a fatal exit leaves open can be
// closed, as the end of the process would close them. Without that, every
// damaged input would keep a descriptor and the run would soon have none.
extern "C" FILE* __real_fopen(const char* path, const char* mode);
extern "C" FILE* __real_fdopen(int fd, const char* mode);
extern "C" int __real_fclose(FILE* file);

namespace {

constexpr int kMaxOpenFiles = 64;
FILE* g_openFiles[kMaxOpenFiles];
int g_openFileCount = 0;
int g_fatalExits = 0;

void rememberFile(FILE* file) {
  if (g_openFileCount < kMaxOpenFiles) g_openFiles[g_openFileCount++] = file;
}

void forgetFile(FILE* file) {
  for (int i = g_openFileCount - 1; i >= 0; --i)
    if (g_openFiles[i] == file) {
      g_openFiles[i] = g_openFiles[--g_openFileCount];
      return;
    }
}

void setUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  // A fatal message goes to standard error instead of a message box, and
  // the log to nowhere: millions of inputs would fill a log file.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setLogPath("/dev/null");
}

}  // namespace

extern "C" FILE* __wrap_fopen(const char* path, const char* mode) {
  FILE* file = __real_fopen(path, mode);
  if (file != nullptr) rememberFile(file);
  return file;
}

extern "C" FILE* __wrap_fdopen(int fd, const char* mode) {
  FILE* file = __real_fdopen(fd, mode);
  if (file != nullptr) rememberFile(file);
  return file;
}

extern "C" int __wrap_fclose(FILE* file) {
  forgetFile(file);
  return __real_fclose(file);
}

namespace fuzz {

void require(bool promise) {
  if (!promise) std::abort();
}

void requireTerminated(const char* text, int capacity) {
  require(text != nullptr && std::memchr(text, '\0', static_cast<size_t>(capacity)) != nullptr);
}

Input::Input(const uint8_t* data, size_t size, Source source) : data_(data), size_(size) {
  setUpOnce();
  bytesBefore_ = memoryWasted();
  filesBefore_ = g_openFileCount;
  if (source == Source::kMemory) return;
  FILE* file = std::fopen(kFileName, "wb");
  require(file != nullptr);
  require(size == 0 || std::fwrite(data, 1, size, file) == size);
  require(std::fclose(file) == 0);
}

Input::~Input() {
  // A successful read frees what it made; a failed one was released in
  // abandon(). Either way nothing tracked may be left.
  require(memoryWasted() == bytesBefore_);
  require(g_openFileCount == filesBefore_);
  setFatalTerminator(nullptr);
}

void Input::throwFatal(int, const char*) { throw FatalSignal{}; }

void Input::begin() {
  bytesBefore_ = memoryWasted();
  serial_ = nextAllocationSerial();
  filesBefore_ = g_openFileCount;
  setFatalTerminator(&Input::throwFatal);
}

int fatalExitCount() { return g_fatalExits; }

void Input::abandon() {
  ++g_fatalExits;
  releaseBlocksFrom(serial_);
  while (g_openFileCount > filesBefore_) __real_fclose(g_openFiles[--g_openFileCount]);
}

}  // namespace fuzz
