// The diagnostic floor under the whole program:
//   - the text log "program.log", opened and closed per message so that a
//     crash or a forced exit loses nothing already written;
//   - fatalError, the one way out on an unrecoverable problem: log line,
//     message box, exit hooks, exit status 1;
//   - glError, which logs a pending OpenGL error and never stops the run;
//   - the allocation tracker: every long-lived block of the program comes
//     from debugMalloc and goes back through debugFree, so that overruns,
//     bad releases and blocks left at exit show up in the log.
// Everything here runs on the main thread only; the music mixer thread must
// not log, allocate or raise fatal errors.
#pragma once

#include <new>
#include <utility>

// ---------------------------------------------------------------- log
// Appends one printf-style message to program.log. Messages carry their own
// leading "\n"; none is added. The first message of a process is preceded by
// the run header.
void writeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------- fatal errors
// Logs "\n PROGRAM: -- ERROR: at FILE LINE : MESSAGE ", shows the message in
// a box captioned "ERROR", runs the exit hooks in registration order and ends
// the process with status 1.
[[noreturn]] void fatalError(int line, const char* file, const char* message);
#define FATAL(message) fatalError(__LINE__, __FILE__, (message))

// Adds a hook for fatalError to run before the process ends. Null hooks and
// hooks beyond the 128th are ignored.
void registerExitHook(void (*hook)());

// How fatalError ends the process once the hooks have run. Tests install a
// terminator that throws, so that the fatal path can be watched in-process;
// null restores the real exit.
using FatalTerminator = void (*)(int status, const char* message);
void setFatalTerminator(FatalTerminator terminator);

// ---------------------------------------------------------------- GL errors
// Logs one pending OpenGL error with the caller's place; 0 when none was
// pending.
int glError(int line, const char* file);
#define GL_ERROR_CHECK() glError(__LINE__, __FILE__)

// ---------------------------------------------------------------- tracker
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
