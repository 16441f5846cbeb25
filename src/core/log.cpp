// SPDX-License-Identifier: GPL-2.0-or-later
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
}  // namespace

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
  FILE* log = platform::openDataFile(g_logPath, "a");
  if (log == nullptr) return;  // dropped; the header waits for a message that gets through
  if (g_logStarted == 0) {
    g_logStarted = 1;
    const std::time_t now = std::time(nullptr);
    std::fprintf(log, "\n\n\n\n BEG LOGIN AT %s \n\n", std::ctime(&now));
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fflush(log);
  std::fclose(log);
}
