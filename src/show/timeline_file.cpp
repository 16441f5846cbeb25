// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/timeline_file.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "platform/platform.h"

namespace {

constexpr int kLinePiece = 1024;  // the longest line, with its end
constexpr const char* kEndName = "<END>";
// What a line holds, for the messages about one that does not.
constexpr const char* kLineForm = "a line reads END-FRAME TIME-SHIFT LAYOUT-FILE (or <END>); # starts a comment";

const char* skipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// A number the way the classic "%i" reads it: decimal, 0x hexadecimal,
// leading 0 octal.
const char* readNumber(const char* p, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(p, &end, 0);
  if (end == p || errno == ERANGE || value < -2147483647L - 1 || value > 2147483647L)
    FATAL_AT("Format error !", nullptr, kLineForm);
  *out = static_cast<int>(value);
  return end;
}

const char* toNextBlank(const char* p) {
  while (*p != ' ') {
    if (*p == '\0') FATAL_AT("Format error !", nullptr, kLineForm);
    ++p;
  }
  return p;
}

void addSegment(TimelineLayout* layout, int begin, int end, int timeShift) {
  FrameSegment* s = TRACKED_NEW(FrameSegment);
  if (s == nullptr) FATAL("Null pointer !");
  *s = FrameSegment{begin, end, timeShift, layout->segments};
  layout->segments = s;
}

// Grows the layout array by one, copying what it held.
TimelineLayout* appendLayout(Timeline* t, const char* name) {
  const int count = t->layoutCount + 1;
  auto* grown = static_cast<TimelineLayout*>(TRACKED_MALLOC(count * static_cast<int>(sizeof(TimelineLayout))));
  if (grown == nullptr) FATAL("Null pointer !");
  if (t->layouts != nullptr) {
    std::memcpy(grown, t->layouts, sizeof(TimelineLayout) * static_cast<size_t>(t->layoutCount));
    TRACKED_FREE(t->layouts);
  }
  t->layouts = grown;
  t->layoutCount = count;
  TimelineLayout* layout = &grown[count - 1];
  std::snprintf(layout->name, sizeof layout->name, "%s", name);
  layout->segments = nullptr;
  return layout;
}

void readLine(char* line, int* prev, Timeline* t, LayoutLoader load, void* user) {
  if (line[0] == '#') return;
  const char* p = skipBlanks(line);
  if (*p == '\0' || *p == '\n' || *p == '\r') FATAL_AT("Format error !", nullptr, "a blank line (a comment line starts with #)");
  int endFrame = 0, timeShift = 0;
  p = readNumber(p, &endFrame);
  if (endFrame <= *prev) {
    char what[128];
    std::snprintf(what, sizeof what, "end frames must grow from line to line: %i after %i", endFrame, *prev);
    FATAL_AT("Logic error !", nullptr, what);
  }
  p = skipBlanks(toNextBlank(p));
  p = readNumber(p, &timeShift);
  char* name = const_cast<char*>(skipBlanks(toNextBlank(p)));
  name[std::strcspn(name, "\t\r\n")] = '\0';
  if (std::strcmp(name, kEndName) == 0) {
    t->lastFrame = *prev;
    writeLog("\n PROGRAM: -- LastFrame will be %i ", *prev);
  } else {
    writeLog("\n PROGRAM: -- Adding %s [(%i) (%i) (%i)] of layouts", name, *prev, endFrame, timeShift);
    TimelineLayout* layout = nullptr;
    for (int i = 0; i < t->layoutCount && layout == nullptr; ++i)
      if (strcasecmp(t->layouts[i].name, name) == 0) layout = &t->layouts[i];
    if (layout == nullptr) {
      layout = appendLayout(t, name);
      const int index = t->layoutCount - 1;
      addSegment(layout, *prev, endFrame, timeShift);
      if (load != nullptr) load(index, t->layouts[index].name, user);
    } else {
      addSegment(layout, *prev, endFrame, timeShift);
    }
  }
  *prev = endFrame;
}

bool lookUp(const Timeline& t, int frame, int* layout, int* offset) {
  for (int i = 0; i < t.layoutCount; ++i)
    for (const FrameSegment* s = t.layouts[i].segments; s != nullptr; s = s->next)
      if (s->begin <= frame && frame <= s->end) {
        *layout = i;
        // Both numbers come from the file and their sum may leave int's
        // range; the layer time it gives is as far out either way.
        const long long sum = static_cast<long long>(s->begin) + s->timeShift;
        *offset = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
        return true;
      }
  return false;
}

}  // namespace

void readTimeline(const char* path, Timeline* timeline, LayoutLoader load, void* user) {
  FILE* file = platform::openDataFile(path, "rb");
  if (file == nullptr) {
    logRefusedDataFile(path);
    char message[512];
    std::snprintf(message, sizeof message, "Cannot open %s !", path);
    FATAL(message);
  }
  ReadingFile reading(path);
  char line[kLinePiece];
  int prev = 0;
  int lineNumber = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    reading.setLine(++lineNumber);
    // A line longer than the buffer would come in pieces that read as lines
    // of their own; a long comment is skipped whole, anything else is refused.
    const size_t length = std::strlen(line);
    if (length == sizeof line - 1 && line[length - 1] != '\n') {
      const int next = std::fgetc(file);
      if (next != EOF) {
        std::ungetc(next, file);
        if (line[0] != '#') {
          std::fclose(file);
          FATAL_AT("Format error !", nullptr, "a line longer than 1022 characters");
        }
        for (int c = std::fgetc(file); c != EOF && c != '\n'; c = std::fgetc(file)) {
        }
      }
    }
    readLine(line, &prev, timeline, load, user);
  }
  std::fclose(file);
}

namespace {

// The frame a time falls in, truncated. Times outside int's range (and not
// a number) can only lie past every line's end frame or before frame 0;
// they map to a frame no segment holds.
int frameOf(float time) {
  if (time >= 0.0f && time < 2147483648.0f) return static_cast<int>(time);
  if (time < 0.0f && time > -2147483648.0f) return static_cast<int>(time);
  return -1;
}

}  // namespace

void findSegment(const Timeline& timeline, float* frameTime, int* layout, int* offset) {
  const int frame = frameOf(*frameTime);
  if (lookUp(timeline, frame, layout, offset)) return;
  if (frame != 0) {
    *frameTime = 0.0f;  // past the last segment: the timeline loops
    if (lookUp(timeline, 0, layout, offset)) return;
  }
  FATAL("No scenes for this framesegment found !");
}

void freeTimeline(Timeline* timeline) {
  for (int i = 0; i < timeline->layoutCount; ++i) {
    FrameSegment* s = timeline->layouts[i].segments;
    while (s != nullptr) {
      FrameSegment* next = s->next;
      trackedDelete(s);
      s = next;
    }
  }
  if (timeline->layouts != nullptr) TRACKED_FREE(timeline->layouts);
  *timeline = Timeline{};
}
