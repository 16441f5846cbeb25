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

// What the log does the first time a message cannot be written where it is
// (the file cannot be opened, or a write fails: a folder in its place, a
// full disk). The handler gets that path and the errno; it may move the log
// with setLogPath and returns true to have the message written again there,
// under a new header. It runs once; later failures drop their message. A
// new handler (null: none, messages are dropped) may run once again.
using LogFailureHandler = bool (*)(const char* path, int error);
void setLogFailureHandler(LogFailureHandler handler);

// For a data file that could not be opened: when its name names something
// other than a regular file (a named pipe, a folder, a device), logs
// "\n PROGRAM: -- NAME is a named pipe, not a regular file: refused " so
// that the reader's own message is followed by the name (and says the same
// on standard error; once for the same name refused several times in a
// row), and returns true.
bool logRefusedDataFile(const char* name);
