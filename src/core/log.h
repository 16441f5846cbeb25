// SPDX-License-Identifier: GPL-2.0-or-later
// The text log "program.log" in the working folder (or wherever the program
// puts it when that folder is read-only): every run appends a header and its
// lines. The file is opened and closed per message, so a crash or a forced
// exit loses nothing already written. Main thread only: the music mixer
// thread never logs.
#pragma once

// Appends one printf-style message to program.log. Messages carry their own
// leading "\n"; none is added. The first message of a process is preceded by
// the run header.
void writeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The next message that gets through is preceded by the run header again,
// as the first of a process is: for tests that read a run's log from its
// start.
void restartLog();

// Where the log is written from the next message on; null or "" restores
// "program.log" in the working folder. False, with the place unchanged, for
// a path too long to keep.
bool setLogPath(const char* path);
// The file the next message goes to.
const char* logPath();
