// SPDX-License-Identifier: GPL-2.0-or-later
// Parts of a split export: the label each carries, the range of pictures
// each renders, and the removal of a --jobs scratch folder of parts.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "export/export_sink.h"

void formatPartLabel(const PartLabel& l, char* out, int outSize) {
  std::snprintf(out, static_cast<size_t>(outSize),
                "part %d/%d pictures %ld-%ld of %ld show %016llx size %dx%d fps %d crf %d", l.part, l.parts, l.first,
                l.end, l.total, l.show, l.width, l.height, l.framesPerSecond, l.quality);
}

bool parsePartLabel(const char* text, PartLabel* l) {
  if (text == nullptr) return false;
  char tail = 0;
  return std::sscanf(text, "part %d/%d pictures %ld-%ld of %ld show %16llx size %dx%d fps %d crf %d%c", &l->part,
                     &l->parts, &l->first, &l->end, &l->total, &l->show, &l->width, &l->height, &l->framesPerSecond,
                     &l->quality, &tail) == 10 &&
         l->parts > 0 && l->part >= 1 && l->part <= l->parts && l->first >= 0 && l->first < l->end &&
         l->end <= l->total && l->framesPerSecond > 0;
}

namespace {

// What bringing the show forward costs per picture before a part, as a
// share of a picture's whole cost (depth-only drawing where lens flares
// stand, nothing rasterised elsewhere; about a quarter in the sample
// show's flared layouts at 1920x1080).
constexpr double kPreRollShare = 0.25;

// The segment part `k` (0-based) of `parts` ends at, of `segments`: part k
// is given C (1 - r)^k segments, so that its pre-roll (r per segment
// before it) and its own segments cost C for every part. Plain products
// and sums, so every machine rounds the same.
long partEnd(long segments, int parts, int k) {
  double shrink = 1.0;
  for (int i = 0; i < parts; ++i) shrink *= 1.0 - kPreRollShare;
  const double first = kPreRollShare * static_cast<double>(segments) / (1.0 - shrink);
  double sum = 0.0, size = first;
  long end = 0;
  for (int i = 0; i <= k; ++i, size *= 1.0 - kPreRollShare) {
    sum += size;
    // At least one segment for this part and for each after it.
    const long rounded = static_cast<long>(sum + 0.5);
    end = rounded > end + 1 ? rounded : end + 1;
    if (end > segments - (parts - 1 - i)) end = segments - (parts - 1 - i);
  }
  return end;
}

}  // namespace

bool partRange(long total, int framesPerSecond, int part, int parts, long* first, long* end) {
  const long segment = segmentPictures(framesPerSecond);
  const long segments = (total + segment - 1) / segment;
  if (parts < 1 || part < 1 || part > parts || segments < parts) return false;
  *first = part == 1 ? 0 : partEnd(segments, parts, part - 2) * segment;
  *end = partEnd(segments, parts, part - 1) * segment;
  if (*end > total) *end = total;
  return true;
}

void removePartsFolder(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    unsigned k = 0;
    int length = 0;
    if (std::sscanf(entry->d_name, "part-%u.mkv%n", &k, &length) != 1 || length == 0) continue;
    const char* rest = entry->d_name + length;
    if (*rest != '\0' && std::strncmp(rest, ".partial-", 9) != 0) continue;
    std::remove((std::string(folder) + "/" + entry->d_name).c_str());
  }
  closedir(dir);
  rmdir(folder);
}
