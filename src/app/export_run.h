// SPDX-License-Identifier: GPL-2.0-or-later
// Exporting the show: every frame drawn offscreen at the chosen size, read
// back and handed with the music of its span to a video file or a frame
// folder, as fast as the machine allows.
#pragma once

#include "app/command_line.h"

struct OffscreenTarget;

// After the driver is made and before the show loads: draws into a picture
// of the export's size from now on. Null, with the reason on standard
// error, when the encoder or the GL cannot take the size.
OffscreenTarget* startExportPicture(const ExportOptions& options);

// Plays the loaded show into the export; the process status: 0 when the
// output is complete under its final name, 2 when there is nothing to
// export (the start at or past the show's end), 1 otherwise (the reason on
// standard error, nothing left under the final name).
int exportShow(const ExportOptions& options, OffscreenTarget* target);

// --join: the parts into one file; the process status (0 joined, 2 parts
// that do not fit together, 1 a file that cannot be read or written).
int joinParts(const JoinOptions& options);
