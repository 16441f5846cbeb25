// SPDX-License-Identifier: GPL-2.0-or-later
// fatalError: the one way out on an unrecoverable problem. It writes the
// log line, shows the message box, runs the exit hooks that the parts of the
// program registered (display mode, sound, GL) and ends the process with
// status 1. Main thread only.
#pragma once

// Logs "\n PROGRAM: -- ERROR: at FILE LINE : MESSAGE ", shows the message in
// a box captioned "ERROR", runs the exit hooks in registration order and ends
// the process with status 1.
// When a show file is being read (a ReadingFile scope is open), one more
// line follows the message, in the log and in the box, naming the file, the
// line in it and what is read there (see ReadingFile).
[[noreturn]] void fatalError(int line, const char* file, const char* message);
#define FATAL(message) fatalError(__LINE__, __FILE__, (message))

// fatalError for a problem at a known place: `at` points into the text of a
// file being read (or is null: the file's current place), `what` says what
// stands there ("key \"frameloop\"") or how to mend it; null keeps the
// scope's own description. Outside every ReadingFile scope the message
// stands alone, as fatalError's does.
[[noreturn]] void fatalErrorAt(int line, const char* file, const char* message, const char* at, const char* what);
#define FATAL_AT(message, at, what) fatalErrorAt(__LINE__, __FILE__, (message), (at), (what))

// The show files being read, innermost last. The readers of show files
// (timeline, layouts, scene scripts, scenes, material descriptions, frame
// lists, tunes) open one scope per file for as long as they read it, and
// keep in it the place they are at; the messages of the layers below them
// (the scene player, the materials, the parser), which do not know which
// file they serve, get their "where" from it. The reader interfaces stay as
// they are: a stack of scopes owned here is what lets a message raised deep
// inside a load name the file without every call passing it down.
// Main thread only, like fatalError; scopes end in the reverse order of
// their start (they live on the readers' stacks).
class ReadingFile {
 public:
  // `name` as the show names it (relative to the show's folder); `text` and
  // `length` the file's contents when it is held whole (a text file), so
  // that places inside it can be turned into line numbers.
  explicit ReadingFile(const char* name, const char* text = nullptr, int length = 0);
  ~ReadingFile();
  ReadingFile(const ReadingFile&) = delete;
  ReadingFile& operator=(const ReadingFile&) = delete;

  // The text, once read (files opened before they are read).
  void setText(const char* text, int length);
  // For files read line by line: the line being read (from 1).
  void setLine(int line);
  // The part being read now (a block's '{') and what it is; null clears it.
  void setPlace(const char* at, const char* what);

  // The line (from 1) of `at` in the file whose text holds it; 0 when none
  // does. For work done later (a frame) that wants to name its source.
  static int lineAt(const char* at);
  // "FILE, line N" for `at`, or "FILE" (then, for a file not held as text,
  // ", named in" and its reader's place); "" outside every scope.
  static void describePlace(const char* at, char* out, int size);

 private:
  const char* name_;
  const char* text_;
  int length_;
  int line_ = 0;
  const char* at_ = nullptr;
  char what_[128] = {};
  ReadingFile* outer_;
  // The scope whose text holds `at` (then *within = at), or the innermost.
  static const ReadingFile* holding(const char* at, const char** within);
  static void describe(const ReadingFile* f, const char* within, char* out, int size);
  friend void fatalErrorAt(int, const char*, const char*, const char*, const char*);
};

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
