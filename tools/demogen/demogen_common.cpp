// SPDX-License-Identifier: GPL-2.0-or-later
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demogen/demogen.h"

namespace demogen {

namespace {
// Holds the tune titles and the output helpers. Text goes through the byte writer, which first
// creates the file's folders; a folder or file that cannot be written ends the process with status
// 1.
constexpr const char* kTitles[kTunes] = {"Cold Start",  "Glass Rain",   "Low Orbit",     "Copper Wire",
                                         "Night Ferry", "Salt Flats",   "Paper Moons",   "Iron Garden",
                                         "Slow Signal", "Tidal Clock",  "Last Light"};
}

const char* tuneTitle(int index) { return index >= 0 && index < kTunes ? kTitles[index] : ""; }

void makeFolders(const std::string& path) {
  // Creates parents before children: "a/b" gives "a", then "a/b". Starting at 1 keeps a leading
  // slash from giving an empty name.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "demogen: cannot create %s: %s\n", part.c_str(), std::strerror(errno));
      std::exit(1);
    }
  }
}

void writeFileBytes(const std::string& path, const void* data, size_t size) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) makeFolders(path.substr(0, slash));
  FILE* f = std::fopen(path.c_str(), "wb");
  // fclose is checked too because buffered bytes may only be written, and fail, at that point.
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void writeTextFile(const std::string& path, const std::string& text) { writeFileBytes(path, text.data(), text.size()); }

}  // namespace demogen
