// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces for the tests: a scratch folder to run in, a trap that turns
// the fatal exit into an exception, file reading and whole-program runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/platform.h"

// What fatalError would have ended the process with.
struct FatalExit {
  int status;
  std::string message;
};

// Makes a fresh folder, changes into it for the test and back afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Saves the process-wide values tests change (the run's settings and
// options, the input state, the end flag, the window procedure) and puts
// them back when it goes, with every GL extension visible again, so that
// each test leaves the process as it found it.
class ProcessStateGuard {
 public:
  ProcessStateGuard();
  ~ProcessStateGuard();

 private:
  Settings settings_;
  RunOptions run_;
  InputState input_;
  int playbackFinished_;
  void (*procedure_)(const platform::Message&);
};

// While alive, fatalError throws FatalExit instead of ending the process.
class FatalTrap {
 public:
  FatalTrap();
  ~FatalTrap();
};

// While alive, no file of this process grows past `bytes`: writes beyond
// fail with EFBIG, as on a full disk (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();

 private:
  unsigned long previous_ = 0;
};

std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& text);
// Number of non-overlapping occurrences of `needle` in `text`.
int countOccurrences(const std::string& text, const std::string& needle);

struct ProgramRun {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output
  std::string err;  // standard error
  double wallMs = 0.0;  // from the start to the end of the run
};

// Runs the built program with `args` and returns what it printed.
ProgramRun runVexmont(const std::vector<std::string>& args);

// What else a whole run may need besides its arguments.
struct RunSetup {
  std::string binary = VEXMONT_BINARY;  // e.g. a copy in an install tree
  std::string folder;                   // where the run starts; empty: the test's current folder
  std::vector<std::string> env;         // "NAME=VALUE" is set, a bare "NAME" removed, for the run alone
  std::string readOnlyFolder;           // made read-only for the run alone; see readOnlyRunsPossible
  long fileSizeLimit = -1;  // no file of the run grows past this many bytes (a full disk); -1: no limit
  // Signals sent to the run one after the other, the first as soon as the
  // file `signalOnceFileHolds.first` (relative to the run's folder; empty:
  // the run's standard error) holds the text `.second`, each next one
  // signalGapMs after the one before.
  std::vector<int> signals;
  std::pair<std::string, std::string> signalOnceFileHolds;
  int signalGapMs = 200;
  int timeoutMs = -1;  // a run still going then is killed (SIGKILL, status 137); -1: none
};
ProgramRun runVexmont(const std::vector<std::string>& args, const RunSetup& setup);

// Whether runVexmont can make a folder read-only. Permissions do not bind
// root, so as root the folder is bound read-only in a mount namespace of
// the run's own, which a container may refuse; `why` then says so. As
// anyone else the folder's write permission is taken away during the run.
bool readOnlyRunsPossible(std::string* why);
