// SPDX-License-Identifier: GPL-2.0-or-later
// Inside the exporters: the two kinds of sink and the temporary names they
// write under.
#pragma once

#include "export/export_sink.h"

// The temporary name beside `target` (a file, or a folder without its
// trailing '/'): the final name with ".partial" added.
void temporaryNameFor(const char* target, char* out, int outSize);
// Writes a one-line reason into `why`.
void sayWhy(char* why, int whySize, const char* format, ...) __attribute__((format(printf, 3, 4)));

bool videoFormatAccepted(const ExportFormat& format, char* why, int whySize);
ExportSink* openVideoFile(const char* target, ExportKind kind, const ExportFormat& format, char* why, int whySize);
ExportSink* openFrameFolder(const char* target, const ExportFormat& format, char* why, int whySize);
