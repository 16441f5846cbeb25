// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/fatal_error.h"
#include "gfx/gl_extensions.h"
#include "support/test_support.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace {

// Installed by FatalTrap as the terminator. It must not return, and throwing meets that while
// letting the stack unwind into the test.
[[noreturn]] void throwFatal(int status, const char* message) { throw FatalExit{status, message}; }

// Reads until end of file or an error, so the caller must first close its own copy of the pipe's
// write end, or the loop would wait forever.
std::string readFd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

// The old folder is noted before anything changes. If mkdtemp fails, the constructor throws with
// the current folder untouched.
ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path().string();
  char pattern[] = "/tmp/vexmont-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  std::filesystem::current_path(path_);
}

// Leaves the folder before deleting it. The error_code overloads keep a failed clean-up from
// throwing out of a destructor.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ProcessStateGuard::ProcessStateGuard()
    : settings_(g_settings),
      run_(g_run),
      input_(g_input),
      playbackFinished_(playbackFinished),
      procedure_(platform::registeredWindowProcedure()) {}

ProcessStateGuard::~ProcessStateGuard() {
  g_settings = settings_;
  g_run = run_;
  g_input = input_;
  playbackFinished = playbackFinished_;
  platform::registerWindowProcedure(procedure_);
  hideGlExtensions(nullptr);
}

FatalTrap::FatalTrap() { setFatalTerminator(throwFatal); }
// Clears the terminator instead of putting an earlier one back, so traps are not meant to be
// nested.
FatalTrap::~FatalTrap() { setFatalTerminator(nullptr); }

// A file that cannot be opened reads as an empty string, so callers that need the file must check
// for that.
std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The search resumes after the whole match: "aa" in "aaaa" is found at 0 and 2, giving 2.
int countOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

namespace {

// In a fresh child, before exec: `folder` becomes read-only for this
// process alone, the rest of the system untouched.
bool bindReadOnly(const std::string& folder) {
  const char* f = folder.c_str();
  // The order matters: a private namespace first, then no propagation of mounts back to the
  // system, then the folder bound onto itself so that it is a mount point, which the last call can
  // remount read-only. The first failure stops the chain and leaves its errno for the caller.
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(f, f, nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, f, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

ProgramRun runVexmont(const std::vector<std::string>& args) { return runVexmont(args, RunSetup{}); }

// Forks, prepares the child's surroundings, executes the binary and collects both pipes. A failure
// before the fork returns the default ProgramRun, whose status is -1.
ProgramRun runVexmont(const std::vector<std::string>& args, const RunSetup& setup) {
  const bool asRoot = geteuid() == 0;
  struct stat folderStat = {};
  if (!setup.readOnlyFolder.empty() && !asRoot) {
    if (stat(setup.readOnlyFolder.c_str(), &folderStat) != 0) return {};
    // Clears the write bits only, so 0755 becomes 0555; the saved mode is put back after the run.
    chmod(setup.readOnlyFolder.c_str(), folderStat.st_mode & 07555);
  }
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    for (const std::string& e : setup.env) {
      const size_t eq = e.find('=');
      // Splits at the first '=', so "A=b=c" sets A to "b=c".
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) {
      std::fprintf(stderr, "cannot change to %s: %s\n", setup.folder.c_str(), std::strerror(errno));
      _exit(126);
    }
    if (!setup.readOnlyFolder.empty() && asRoot && !bindReadOnly(setup.readOnlyFolder)) {
      std::fprintf(stderr, "cannot make %s read-only: %s\n", setup.readOnlyFolder.c_str(), std::strerror(errno));
      _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(setup.binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure, so status 127 means the binary did not start, while 126 means its
    // surroundings could not be prepared.
    execv(setup.binary.c_str(), argv.data());
    _exit(127);
  }
  // With the parent's write ends closed, readFd sees end of file once the child's side is closed
  // too.
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  // Standard error is small; read stdout first, then stderr.
  run.out = readFd(out[0]);
  run.err = readFd(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A run killed by signal 6 reports 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!setup.readOnlyFolder.empty() && !asRoot) chmod(setup.readOnlyFolder.c_str(), folderStat.st_mode & 07777);
  return run;
}

bool readOnlyRunsPossible(std::string* why) {
  if (geteuid() != 0) return true;
  char pattern[] = "/tmp/vexmont-probe-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (folder == nullptr) {
    *why = "no scratch folder for the probe";
    return false;
  }
  const pid_t child = fork();
  // The probe passes only if mkdir fails with EROFS, so a failure for another reason does not
  // count as read-only.
  if (child == 0) _exit(bindReadOnly(folder) && mkdir((std::string(folder) + "/x").c_str(), 0700) != 0 &&
                                errno == EROFS
                            ? 0
                            : 1);
  // Read as a wait status, 1 is not a normal exit, so the probe counts as failed if waitpid does
  // not fill it in.
  int status = 1;
  waitpid(child, &status, 0);
  // If the probe did create the subfolder, it has to go first, because rmdir removes only empty
  // folders.
  rmdir((std::string(folder) + "/x").c_str());
  rmdir(folder);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = "running as root, where permissions do not bind, and no read-only bind mount can be made here";
  return false;
}
