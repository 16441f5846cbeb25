// SPDX-License-Identifier: GPL-2.0-or-later
// fatalError: the one way out on an unrecoverable problem. It writes the
// log line, shows the message box, runs the exit hooks that the parts of the
// program registered (display mode, sound, GL) and ends the process with
// status 1. Main thread only.
#pragma once

// Logs "\n PROGRAM: -- ERROR: at FILE LINE : MESSAGE ", shows the message in
// a box captioned "ERROR", runs the exit hooks in registration order and ends
// the process with status 1.
[[noreturn]] void fatalError(int line, const char* file, const char* message);
#define FATAL(message) fatalError(__LINE__, __FILE__, (message))

// Adds a hook for fatalError to run before the process ends. Null hooks and
// hooks beyond the 128th are ignored.
void registerExitHook(void (*hook)());
// Forgets every registered hook: for tests that watch the hooks run and
// must leave none behind for the next test.
void clearExitHooks();

// How fatalError ends the process once the hooks have run. Tests install a
// terminator that throws, so that the fatal path can be watched in-process;
// null restores the real exit.
using FatalTerminator = void (*)(int status, const char* message);
void setFatalTerminator(FatalTerminator terminator);
