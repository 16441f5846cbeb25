// SPDX-License-Identifier: GPL-2.0-or-later
// Where a run's files are. A show is a folder holding timeline.mx: the one
// named with -C, else the current folder, else the sample show installed
// beside the program, so that starting the program from a menu or a fresh
// terminal plays something instead of failing on a missing file. The log
// goes into the show's folder, or, when that folder is read-only (an
// installed show), into the user's state folder.
#pragma once

#include <string>

// The running program's own path with symbolic links resolved; empty when
// the system does not tell.
std::string runningProgramPath();

// Where the sample show installed with the program at `programPath` lives:
// "../share/vexmont/demo" beside the program's folder, as an absolute path
// without "." or ".." parts, whether it is there or not. Empty for an empty
// `programPath`.
std::string sampleShowFolder(const std::string& programPath);

// True when `folder` holds a timeline.mx (letter case ignored, as the show
// itself finds its files).
bool holdsShow(const std::string& folder);

// What a run with nothing to play says: which folders were looked in, what a
// show folder holds and how to name one. Lines end with '\n'.
std::string noShowText(const std::string& folder, const std::string& sampleFolder);
// What a run says when the folder it was told to play (-C) holds no show.
std::string notAShowText(const std::string& folder);

// For a run that names no folder and whose current folder holds no show:
// moves into the installed sample show and says so on standard error, or,
// when there is none, puts noShowText on standard error (and in a message
// box when there is a display and `mayShowBox`) and returns false.
bool enterSampleShow(bool mayShowBox);

// The log file of a run in a read-only folder: program.log in
// $XDG_STATE_HOME/vexmont (an absolute XDG_STATE_HOME only), by default
// ~/.local/state/vexmont. The folders are made (0700) when missing. Empty,
// with the reason in `why`, when there is no such folder to write to.
std::string stateLogPath(std::string* why);

// Keeps the log in the working folder when new files can be made there;
// otherwise moves it to stateLogPath() and says so once on standard error.
// Either way, should program.log later prove unwritable (a folder, a loop
// of links or a read-only file in its place, a full disk), the log moves
// to stateLogPath() then, said once on standard error.
void placeLog();
