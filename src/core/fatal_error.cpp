// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fatal_error.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxExitHooks = 128;
void (*g_exitHooks[kMaxExitHooks])() = {};
int g_exitHookCount = 0;
FatalTerminator g_terminator = nullptr;
ReadingFile* g_innermostFile = nullptr;

// The line (from 1) of `at` in `text`.
int lineOf(const char* text, const char* at) {
  int line = 1;
  for (const char* p = text; p < at; ++p)
    if (*p == '\n') ++line;
  return line;
}

}  // namespace

void registerExitHook(void (*hook)()) {
  if (hook == nullptr || g_exitHookCount >= kMaxExitHooks) return;
  g_exitHooks[g_exitHookCount++] = hook;
}

void clearExitHooks() {
  for (int i = 0; i < g_exitHookCount; ++i) g_exitHooks[i] = nullptr;
  g_exitHookCount = 0;
}

void setFatalTerminator(FatalTerminator terminator) { g_terminator = terminator; }

ReadingFile::ReadingFile(const char* name, const char* text, int length)
    : name_(name != nullptr ? name : ""), text_(text), length_(length), outer_(g_innermostFile) {
  g_innermostFile = this;
}

ReadingFile::~ReadingFile() { g_innermostFile = outer_; }

void ReadingFile::setText(const char* text, int length) {
  text_ = text;
  length_ = length;
}

void ReadingFile::setLine(int line) { line_ = line; }

void ReadingFile::setPlace(const char* at, const char* what) {
  at_ = at;
  std::snprintf(what_, sizeof what_, "%s", what != nullptr ? what : "");
}

int ReadingFile::lineAt(const char* at) {
  const char* within = nullptr;
  const ReadingFile* f = holding(at, &within);
  return within != nullptr ? lineOf(f->text_, within) : 0;
}

const ReadingFile* ReadingFile::holding(const char* at, const char** within) {
  *within = nullptr;
  if (at == nullptr) return g_innermostFile;
  for (const ReadingFile* f = g_innermostFile; f != nullptr; f = f->outer_)
    if (f->text_ != nullptr && at >= f->text_ && at <= f->text_ + f->length_) {
      *within = at;
      return f;
    }
  return g_innermostFile;
}

void ReadingFile::describe(const ReadingFile* f, const char* within, char* out, int size) {
  out[0] = '\0';
  if (f == nullptr) return;
  int line = f->line_;
  if (f->text_ != nullptr && within != nullptr)
    line = lineOf(f->text_, within);
  else if (f->text_ != nullptr && f->at_ != nullptr)
    line = lineOf(f->text_, f->at_);
  if (line > 0) {
    std::snprintf(out, static_cast<size_t>(size), "%s, line %i", f->name_, line);
    return;
  }
  // A scene or a tune has no lines: the place that named it says more.
  char outer[512];
  describe(f->outer_, nullptr, outer, sizeof outer);
  if (outer[0] != '\0' && f->outer_->what_[0] != '\0')
    std::snprintf(out, static_cast<size_t>(size), "%s, named in %s (%s)", f->name_, outer, f->outer_->what_);
  else if (outer[0] != '\0')
    std::snprintf(out, static_cast<size_t>(size), "%s, named in %s", f->name_, outer);
  else
    std::snprintf(out, static_cast<size_t>(size), "%s", f->name_);
}

void ReadingFile::describePlace(const char* at, char* out, int size) {
  const char* within = nullptr;
  const ReadingFile* f = holding(at, &within);
  describe(f, within, out, size);
}

void fatalError(int line, const char* file, const char* message) {
  fatalErrorAt(line, file, message, nullptr, nullptr);
}

void fatalErrorAt(int line, const char* file, const char* message, const char* at, const char* what) {
  // The message as it always reads, and a line after it saying where.
  char place[768];
  const char* within = nullptr;
  const ReadingFile* scope = ReadingFile::holding(at, &within);
  ReadingFile::describe(scope, within, place, sizeof place);
  // Without a place of its own the message takes the scope's description
  // of the part being read.
  if (what == nullptr && within == nullptr && scope != nullptr && scope->what_[0] != '\0') what = scope->what_;
  static char full[2048];
  // Outside every show file (a reader driven on its own) the message stands
  // alone: the line after it is there to say which file.
  if (place[0] != '\0' && what != nullptr && what[0] != '\0')
    std::snprintf(full, sizeof full, "%s\n%s: %s", message, place, what);
  else if (place[0] != '\0')
    std::snprintf(full, sizeof full, "%s\n%s", message, place);
  else
    std::snprintf(full, sizeof full, "%s", message);
  message = full;
  std::printf("\n PROGRAM: -- ERROR: at %s %i : %s ", file, line, message);
  writeLog("\n PROGRAM: -- ERROR: at %s %i : %s ", file, line, message);
  std::fflush(stdout);
  platform::showMessageBox(mainWindow, message, "ERROR");
  for (int i = 0; i < g_exitHookCount; ++i)
    if (g_exitHooks[i] != nullptr) g_exitHooks[i]();
  // A failure ends with a failure status: 1.
  if (g_terminator != nullptr) g_terminator(1, message);
  std::fflush(nullptr);
  std::_Exit(1);
}
