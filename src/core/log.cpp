#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "core/log.h"
#include "platform/platform.h"

namespace {
int g_logStarted = 0;
constexpr const char* kLogName = "program.log";
}  // namespace

void restartLog() { g_logStarted = 0; }

void writeLog(const char* format, ...) {
  FILE* log = platform::openDataFile(kLogName, "a");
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
