// SPDX-License-Identifier: GPL-2.0-or-later
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform/platform.h"

namespace platform {

// Gives -1 when the file cannot be opened or parsed, or the page size is unknown.
long residentKilobytes() {
  // The second field of /proc/self/statm is resident pages.
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long pages = 0, resident = -1;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(statm);
  const long pageBytes = sysconf(_SC_PAGESIZE);
  // With 4096-byte pages, 500 resident pages give 500 * 4 = 2000.
  return resident < 0 || pageBytes <= 0 ? -1 : resident * (pageBytes / 1024);
}

// CPU time of all the process's threads, not elapsed time: 2 s and 500000000 ns give 2500.0.
double processCpuMs() {
  timespec now{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now) != 0) return 0.0;
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace platform
