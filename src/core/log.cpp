// SPDX-License-Identifier: GPL-2.0-or-later
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/log.h"
#include "platform/platform.h"

namespace {
int g_logStarted = 0;
constexpr const char* kLogName = "program.log";
// A fixed buffer: the place is set once before the first message and lives
// as long as the process, with nothing to free.
char g_logPath[4096] = "program.log";
LogFailureHandler g_onFailure = nullptr;
bool g_failureHandled = false;

// One message where the log is now. False, with the errno, when it did not
// get there whole.
bool writeHere(const char* format, va_list args, int* error) {
  FILE* log = platform::openDataFile(g_logPath, "a");
  if (log == nullptr) {  // the header waits for a message that gets through
    *error = errno;
    return false;
  }
  bool ok = true;
  if (g_logStarted == 0) {
    g_logStarted = 1;
    const std::time_t now = std::time(nullptr);
    ok = std::fprintf(log, "\n\n\n\n BEG LOGIN AT %s \n\n", std::ctime(&now)) >= 0;
  }
  ok = std::vfprintf(log, format, args) >= 0 && ok;
  ok = std::fflush(log) == 0 && ok;
  *error = ok ? 0 : errno;
  if (std::fclose(log) != 0 && ok) {
    ok = false;
    *error = errno;
  }
  return ok;
}
}  // namespace

void setLogFailureHandler(LogFailureHandler handler) {
  g_onFailure = handler;
  g_failureHandled = false;
}

void restartLog() { g_logStarted = 0; }

bool setLogPath(const char* path) {
  if (path == nullptr || path[0] == '\0') path = kLogName;
  const size_t length = std::strlen(path);
  if (length >= sizeof g_logPath) return false;
  std::memcpy(g_logPath, path, length + 1);
  return true;
}

const char* logPath() { return g_logPath; }

void writeLog(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int error = 0;
  if (!writeHere(format, args, &error) && !g_failureHandled && g_onFailure != nullptr) {
    g_failureHandled = true;
    char failed[sizeof g_logPath];  // the handler may move the log
    std::memcpy(failed, g_logPath, sizeof failed);
    if (g_onFailure(failed, error)) {
      g_logStarted = 0;
      writeHere(format, again, &error);
    }
  }
  va_end(again);
  va_end(args);
}

bool logRefusedDataFile(const char* name) {
  const char* kind = name != nullptr ? platform::dataFileKind(name) : nullptr;
  if (kind == nullptr) return false;
  // A material reads its texinfo file twice before it appends to it: one
  // file refused several times in a row is said once.
  static char lastRefused[256] = "";
  if (std::strncmp(lastRefused, name, sizeof lastRefused) == 0) return true;
  std::snprintf(lastRefused, sizeof lastRefused, "%s", name);
  writeLog("\n PROGRAM: -- %s is %s, not a regular file: refused ", name, kind);
  std::fprintf(stderr, "vexmont: %s is %s, not a regular file: refused\n", name, kind);
  return true;
}
