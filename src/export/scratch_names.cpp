// SPDX-License-Identifier: GPL-2.0-or-later
// The scratch names an export writes under before its output gets its
// final name, and the cleaning of what a killed export left.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "export/export_local.h"

namespace {

// The final name without a folder's trailing '/'.
int finalLength(const char* target) {
  // "show/" gives 4, and "/" alone keeps its one character.
  size_t length = std::strlen(target);
  while (length > 1 && target[length - 1] == '/') --length;
  return static_cast<int>(length);
}

void thisHost(char* host, int size) {
  // One byte is held back and set to zero below, since a host name that is cut short may come
  // without its terminator.
  if (gethostname(host, static_cast<size_t>(size) - 1) != 0) std::snprintf(host, static_cast<size_t>(size), "host");
  host[size - 1] = '\0';
}

}  // namespace

bool makeScratch(const char* target, bool folder, char* out, int outSize) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  char host[256];
  thisHost(host, sizeof host);
  // Process id and clock together give two processes, or two calls in one, different starting
  // points.
  unsigned long long seed = static_cast<unsigned long long>(getpid()) * 0x9E3779B97F4A7C15ull ^
                            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char letters[7];
    for (char& c : letters) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      // Takes the upper bits because the low bits of such a generator repeat after short cycles.
      // The -1 leaves out the string's terminator.
      c = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    letters[6] = '\0';
    const int written = std::snprintf(out, static_cast<size_t>(outSize), "%.*s.partial-%s-%ld-%s", finalLength(target),
                                      target, host, static_cast<long>(getpid()), letters);
    if (written < 0 || written >= outSize) {
      errno = ENAMETOOLONG;
      return false;
    }
    if (folder) {
      // mkdir fails on a name already there, as O_EXCL makes open() do, so success means this call
      // made it.
      if (mkdir(out, 0777) == 0) return true;
    } else {
      const int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        // Only the name is claimed here; the caller opens the file again by its path.
        close(fd);
        return true;
      }
    }
    // A taken name is worth another set of letters; any other error would only come back.
    if (errno != EEXIST) return false;
  }
  return false;
}

void forEachDeadScratch(const char* target, void (*remove)(const char* path)) {
  const int length = finalLength(target);
  // Searching only the trimmed length skips a folder's closing '/': "out/show/" gives folder "out"
  // and prefix "show.partial-".
  const char* slash = static_cast<const char*>(memrchr(target, '/', static_cast<size_t>(length)));
  const std::string folder = slash == nullptr ? "." : slash == target ? "/" : std::string(target, slash);
  const std::string prefix = std::string(slash == nullptr ? target : slash + 1,
                                         target + length) + ".partial-";
  char host[256];
  thisHost(host, sizeof host);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    // PREFIX HOST "-" PID "-" six letters, this machine's, its process gone.
    const std::string name = entry->d_name;
    // Nine is the shortest tail: a dash, one digit, a dash and six letters.
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 9) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t last = rest.size() - 7;
    if (rest[last] != '-') continue;
    // Searched from the right because a host name may hold dashes: "my-box-4242-q8Zt0a" splits
    // into "my-box" and 4242.
    const size_t dash = rest.rfind('-', last - 1);
    if (dash == std::string::npos || rest.compare(0, dash, host) != 0 || dash + 1 == last) continue;
    long pid = 0;
    bool digits = true;
    for (size_t i = dash + 1; i < last; ++i) {
      digits = digits && rest[i] >= '0' && rest[i] <= '9' && pid < 100000000;
      pid = pid * 10 + (rest[i] - '0');
    }
    // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal for
    // lack of permission means it still runs, so its output stays.
    if (!digits || pid <= 0 || pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    remove((folder + "/" + name).c_str());
  }
  closedir(dir);
}
