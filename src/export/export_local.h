// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the exporters: the two kinds of sink and the temporary names they
// write under.
#pragma once

#include "export/export_sink.h"

// Calls `remove` with every scratch name beside `target` that a run of
// this machine no longer running left (a killed export); nothing else
// beside the name is ever touched.
void forEachDeadScratch(const char* target, void (*remove)(const char* path));
// Writes a one-line reason into `why`.
void sayWhy(char* why, int whySize, const char* format, ...) __attribute__((format(printf, 3, 4)));

bool videoFormatAccepted(const ExportFormat& format, char* why, int whySize);
ExportSink* openVideoFile(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize);
ExportSink* openFrameFolder(const char* target, const ExportFormat& format, char* why, int whySize);
