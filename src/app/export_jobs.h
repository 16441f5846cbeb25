// SPDX-License-Identifier: GPL-2.0-or-later
// --jobs: an export rendered by several processes of this program, each
// making one part (--part K/N) in a scratch folder beside the final name,
// joined at the end; the progress line counts the whole.
#pragma once

#include <csignal>

#include "app/command_line.h"

// How many processes `jobs` asks for (0: one per core this process may
// run on), at most one per encoder segment of `total` pictures.
int exportProcesses(int jobs, long total, int framesPerSecond);

// Runs the export of `total` pictures in `processes` processes; the
// process status (0 complete under the final name, 1 otherwise: nothing
// kept). Stops every part when `*interrupted` becomes non-zero.
int runExportJobs(const ExportOptions& options, long total, int processes, volatile std::sig_atomic_t* interrupted);
