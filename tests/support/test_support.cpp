// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/fatal_error.h"
#include "gfx/gl_extensions.h"
#include "support/test_support.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace {

// Gives tests borrowed surroundings and whole runs of the built program. The guard classes change
// something process-wide in their constructor and undo it in their destructor, so scope decides
// how long the change lasts. runVexmont forks: environment, current folder and limits are set in
// the child before execv, so the test process keeps its own, while the parent reads both pipes,
// sends signals and reaps the child. readOnlyRunsPossible tries the bind mount that a run as root
// depends on, so a test can ask first.
[[noreturn]] void throwFatal(int status, const char* message) { throw FatalExit{status, message}; }

}  // namespace

ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path().string();
  // A writable array, not a pointer to a literal: mkdtemp writes the name it chose over the six X.
  char pattern[] = "/tmp/vexmont-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code overloads keep the destructor from throwing. The process leaves the folder
  // before it is removed, so it is not left standing in a deleted one.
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
  // Unlike the values above, no earlier state was saved for this one: it is reset, not restored.
  hideGlExtensions(nullptr);
}

FileSizeLimit::FileSizeLimit(long bytes) {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  previous_ = limit.rlim_cur;
  signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit moves. The hard limit goes back as it was read, which lets the destructor
  // raise the soft one again without privileges.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  // The limit is lifted before the signal gets its default action back, which would end the
  // process on a write past the limit.
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_DFL);
}

FatalTrap::FatalTrap() { setFatalTerminator(throwFatal); }
FatalTrap::~FatalTrap() { setFatalTerminator(nullptr); }

// A file that cannot be opened reads as an empty string. runVexmont relies on this while it waits
// for a file the run has yet to create.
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

int countOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  // Goes on behind the whole match, so "aa" in "aaaa" counts 2 (at 0 and 2), not 3. The needle
  // must not be empty, or the search would stay in place.
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

namespace {

// In a fresh child, before exec: `folder` becomes read-only for this
// process alone, the rest of the system untouched.
bool bindReadOnly(const std::string& folder) {
  const char* f = folder.c_str();
  // The order matters: a mount namespace of its own, then private propagation so that no mount
  // spreads back, then the folder bound onto itself to become a mount point, and only then the
  // remount, since a plain bind does not take the read-only flag. The first failure stops the
  // chain and leaves errno for the caller's message.
  return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(f, f, nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, f, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

ProgramRun runVexmont(const std::vector<std::string>& args) { return runVexmont(args, RunSetup{}); }

ProgramRun runVexmont(const std::vector<std::string>& args, const RunSetup& setup) {
  const bool asRoot = geteuid() == 0;
  struct stat folderStat = {};
  if (!setup.readOnlyFolder.empty() && !asRoot) {
    if (stat(setup.readOnlyFolder.c_str(), &folderStat) != 0) return {};
    // The mask drops the three write bits: 0755 becomes 0555. folderStat keeps the old mode for
    // the chmod after the run.
    chmod(setup.readOnlyFolder.c_str(), folderStat.st_mode & 07555);
  }
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  // fork copies unwritten stdio buffers; emptied first, the child holds none of the test's own
  // output.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    for (const std::string& e : setup.env) {
      // Splits at the first '=', so "A=b=c" sets A to "b=c".
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    if (!setup.folder.empty() && chdir(setup.folder.c_str()) != 0) {
      // Standard error is the pipe by now, so the message ends up in the run's err beside status
      // 126. _exit skips the exit handlers inherited from the test process.
      std::fprintf(stderr, "cannot change to %s: %s\n", setup.folder.c_str(), std::strerror(errno));
      _exit(126);
    }
    if (!setup.readOnlyFolder.empty() && asRoot && !bindReadOnly(setup.readOnlyFolder)) {
      std::fprintf(stderr, "cannot make %s read-only: %s\n", setup.readOnlyFolder.c_str(), std::strerror(errno));
      _exit(126);
    }
    if (setup.fileSizeLimit >= 0) {
      // Writes past the limit then fail with EFBIG instead of a signal, as
      // on a full disk; the ignored signal stays ignored across exec.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(setup.fileSizeLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(setup.binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Comes after chdir, so a relative binary path is looked up from the run's folder. execv
    // returns only on failure, which then shows as status 127.
    execv(setup.binary.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends: read reports the end only when no writer is left, and the
  // loop below waits for that.
  close(out[1]);
  close(err[1]);
  ProgramRun run;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
  const std::string folder = setup.folder.empty() ? "" : setup.folder + "/";
  std::string* texts[2] = {&run.out, &run.err};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  size_t signalsSent = 0;
  Clock::time_point lastSignal;
  bool killed = false;
  // Both outputs are read as they come, until the run closes them.
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // Waits at most 20 ms, so that the timeout and the signals are checked even while the run is
    // silent. poll skips entries whose fd is negative.
    poll(fds, 2, 20);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (!killed && setup.timeoutMs >= 0 && msSince(start) > setup.timeoutMs) {
      // The loop still goes on until the pipes close, so output written before the kill is kept.
      // The child is not reaped before the loop ends, so its pid cannot pass to another process.
      kill(child, SIGKILL);
      killed = true;
    }
    while (signalsSent < setup.signals.size()) {
      const std::string& watched = setup.signalOnceFileHolds.first;
      const bool due = signalsSent == 0 ? (watched.empty() ? run.err : readWholeFile(folder + watched))
                                                  .find(setup.signalOnceFileHolds.second) != std::string::npos
                                        : msSince(lastSignal) >= setup.signalGapMs;
      if (!due) break;
      kill(child, setup.signals[signalsSent++]);
      lastSignal = Clock::now();
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.wallMs = msSince(start);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // Only after waitpid, so the folder stays locked for the whole run. 07777 keeps the permission
  // and special bits and cuts off the file type.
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
  // A child does the probing because unshare changes the process that calls it. The mount must
  // also work: only a mkdir refused with EROFS counts as success.
  if (child == 0) _exit(bindReadOnly(folder) && mkdir((std::string(folder) + "/x").c_str(), 0700) != 0 &&
                                errno == EROFS
                            ? 0
                            : 1);
  // As a wait status 1 does not mean a normal exit, so the answer stays no if waitpid fills in
  // nothing.
  int status = 1;
  waitpid(child, &status, 0);
  rmdir((std::string(folder) + "/x").c_str());
  rmdir(folder);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *why = "running as root, where permissions do not bind, and no read-only bind mount can be made here";
  return false;
}
