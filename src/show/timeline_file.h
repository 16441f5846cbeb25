// SPDX-License-Identifier: GPL-2.0-or-later
// timeline.mx: which layout shows which frames.
//
// Each line names a layout file and the frame its stretch ends at; the
// stretch begins where the previous line's ended. A layout named twice (in
// any letter case) is loaded once and shown in several segments. A line
// naming "<END>" sets the frame at which playback ends.
// Lifecycle: read once while the show loads (readTimeline calls back for
// every layout it meets for the first time, in order); looked up every
// frame (findSegment, which allocates nothing); freed at shutdown.
#pragma once

struct FrameSegment {
  int begin;      // first timeline frame of the segment
  int end;        // last timeline frame, inclusive
  int timeShift;  // layer time = frame time - begin - timeShift
  FrameSegment* next;
};

struct TimelineLayout {
  char name[256];          // the layout file's name as first written
  FrameSegment* segments;  // most recently added first
};

constexpr int kNoLastFrame = 100000000;

struct Timeline {
  TimelineLayout* layouts = nullptr;  // in order of first appearance
  int layoutCount = 0;
  int lastFrame = kNoLastFrame;  // playback ends when the frame time reaches it
};

// Called for each new layout with its index in `layouts` and its name.
using LayoutLoader = void (*)(int index, const char* name, void* user);

// Reads the file into `timeline`; every malformed line is fatal
// ("Format error !", "Logic error !"), so is a file that cannot be read.
void readTimeline(const char* path, Timeline* timeline, LayoutLoader load, void* user);

// The segment showing the frame `*frameTime` (truncated): the first match
// in layout order, each layout's segments newest first. With no match the
// timeline loops: the frame time goes back to 0 and the lookup is tried
// once more. No match then is fatal "No scenes for this framesegment found !".
void findSegment(const Timeline& timeline, float* frameTime, int* layout, int* offset);

void freeTimeline(Timeline* timeline);
