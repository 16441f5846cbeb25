// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the exporters: the two kinds of sink and the temporary names they
// write under.
#pragma once

#include "export/export_sink.h"

// A scratch name beside `target` (a file, or a folder without its trailing
// '/'), made by this call and nobody else: the final name, ".partial-",
// this machine's name, this process's id and six letters of its own, e.g.
// "show.mp4.partial-box-4242-q8Zt0a". The file (or the folder, `folder`)
// is created exclusively, so two exports to one name never share one.
// False with errno set when none can be made.
bool makeScratch(const char* target, bool folder, char* out, int outSize);
// Calls `remove` with every scratch name beside `target` that a run of
// this machine no longer running left (a killed export); nothing else
// beside the name is ever touched.
void forEachDeadScratch(const char* target, void (*remove)(const char* path));
// Writes a one-line reason into `why`.
void sayWhy(char* why, int whySize, const char* format, ...) __attribute__((format(printf, 3, 4)));

bool videoFormatAccepted(const ExportFormat& format, char* why, int whySize);
ExportSink* openVideoFile(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize);
ExportSink* openFrameFolder(const char* target, const ExportFormat& format, char* why, int whySize);
