// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/export_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/export_progress.h"
#include "core/log.h"
#include "export/export_sink.h"
#include "platform/platform.h"

// Renders one export in several copies of this program and joins their files. exportProcesses
// settles how many are worthwhile; runExportJobs then starts one per part, follows them through
// pipes on their standard error and reaps them. The parts are joined only if all exited with 0 and
// no interrupt came, and the scratch folder is removed either way. The Job records carry the state
// between these steps, and the first failure found stops the remaining processes. The environment
// declared here is copied for the children.
extern char** environ;

namespace {

// Two ends are tracked separately: output turns -1 when the pipe closes, and running turns false
// when the process has been reaped. Either can happen first, so both must be settled before the
// job is over.
struct Job {
  pid_t pid = -1;
  int output = -1;      // the read end of its standard error
  std::string pending;  // a line not yet ended
  std::string last;     // its last line that was not progress
  long done = 0;        // pictures, from its progress lines
  bool running = false;
  int status = 0;
};

int coresHere() {
  cpu_set_t set;
  // Counts the cores this process is allowed to use, which may be fewer than the machine has; the
  // count of online processors is only the fallback.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

std::string thisProgram() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "vexmont";
  // readlink adds no terminating zero, which is why one byte of the buffer was held back.
  path[length] = '\0';
  return path;
}

// Starts part `k` of `n` into `file`, its standard error into a pipe.
bool startJob(const ExportOptions& options, const std::string& program, int k, int n, const std::string& file,
              std::vector<std::string> environment, Job* job) {
  int pipeEnds[2];
  // Close-on-exec keeps the children from inheriting each other's pipe ends. A stray copy of a
  // write end would hold that pipe open after its own job had ended.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  const std::string part = std::to_string(k) + "/" + std::to_string(n);
  args.insert(args.end(), {"--export", file, "--part", part});
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must not be changed between here and
  // the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  const int spawned = posix_spawn(&job->pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end, otherwise the pipe would not report its end
  // when the child exits and the loop in runExportJobs would go on waiting.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    // posix_spawn returns its error instead of setting errno, and the caller prints errno. It is
    // set after close, which could overwrite it.
    errno = spawned;
    return false;
  }
  job->output = pipeEnds[0];
  job->running = true;
  return true;
}

// Reads what the job wrote: progress lines count its pictures, any other
// line is kept as its last word.
void readJob(Job* job) {
  char block[4096];
  const ssize_t got = read(job->output, block, sizeof block);
  if (got <= 0) {
    close(job->output);
    job->output = -1;
    return;
  }
  job->pending.append(block, static_cast<size_t>(got));
  // A read may end in the middle of a line: "frame 12/6" waits in pending until "00" and the line
  // end arrive.
  for (size_t end; (end = job->pending.find('\n')) != std::string::npos;) {
    const std::string line = job->pending.substr(0, end);
    job->pending.erase(0, end + 1);
    long done = 0, total = 0;
    // Relies on the start of the line that formatExportProgress writes. The number is the job's
    // running count, so it replaces done and is not added to it.
    if (std::sscanf(line.c_str(), "frame %ld/%ld", &done, &total) == 2)
      job->done = done;
    else if (!line.empty())
      job->last = line;
  }
}

// Every process of this machine's children and the environment they get:
// the GL's threads shared out between them unless the user chose.
std::vector<std::string> jobEnvironment(int processes) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  if (std::getenv("LP_NUM_THREADS") == nullptr) {
    // 16 cores for 4 processes give 4 threads each; 4 cores for 8 processes give 0, which is
    // raised to 1.
    const int share = coresHere() / processes;
    environment.push_back("LP_NUM_THREADS=" + std::to_string(share > 1 ? share : 1));
  }
  return environment;
}

void stopJobs(std::vector<Job>& jobs) {
  // Jobs already reaped are skipped, because the system may have given their process number to
  // another process.
  for (Job& job : jobs)
    if (job.running) kill(job.pid, SIGTERM);
}

}  // namespace

int exportProcesses(int jobs, long total, int framesPerSecond) {
  const long segment = segmentPictures(framesPerSecond);
  // Rounds up, so a last incomplete segment counts: with segments of 250, 1001 pictures make 5,
  // and 8 requested jobs become 5.
  const long segments = (total + segment - 1) / segment;
  long n = jobs == 0 ? coresHere() : jobs;
  if (n > segments) n = segments;
  return n < 1 ? 1 : static_cast<int>(n);
}

int runExportJobs(const ExportOptions& options, long total, int processes, volatile std::sig_atomic_t* interrupted) {
  char folder[4096];
  if (!makeScratch(options.target.c_str(), true, folder, sizeof folder)) {
    std::fprintf(stderr, "vexmont: cannot write %s: %s\n", options.target.c_str(), std::strerror(errno));
    return 1;
  }
  const std::string program = thisProgram();
  const std::vector<std::string> environment = jobEnvironment(processes);
  // Sized once before any job starts, so the pointers handed to startJob stay valid.
  std::vector<Job> jobs(static_cast<size_t>(processes));
  std::vector<std::string> files;
  std::string failure;
  for (int k = 1; k <= processes && failure.empty(); ++k) {
    files.push_back(std::string(folder) + "/part-" + std::to_string(k) + ".mkv");
    if (!startJob(options, program, k, processes, files.back(), environment, &jobs[static_cast<size_t>(k - 1)]))
      failure = "cannot start " + program + ": " + std::strerror(errno);
  }
  if (!failure.empty()) stopJobs(jobs);
  writeLog("\n PROGRAM: -- export in %i processes ", processes);
  ExportProgress progress;
  startExportProgress(&progress, stderr, total, options.framesPerSecond);
  bool stopped = false;
  for (;;) {
    std::vector<pollfd> watched;
    for (const Job& job : jobs)
      if (job.output >= 0) watched.push_back(pollfd{job.output, POLLIN, 0});
    if (watched.empty()) break;
    // Wakes after 200 ms at the latest, so an interrupt is noticed even while the jobs write
    // nothing.
    poll(watched.data(), watched.size(), 200);
    for (Job& job : jobs)
      for (const pollfd& w : watched)
        if (w.fd == job.output && (w.revents & (POLLIN | POLLHUP | POLLERR)) != 0) readJob(&job);
    for (Job& job : jobs) {
      if (!job.running || waitpid(job.pid, &job.status, WNOHANG) != job.pid) continue;
      job.running = false;
      const bool ok = WIFEXITED(job.status) && WEXITSTATUS(job.status) == 0;
      // Only the first failure is kept. The other jobs are then stopped and fail too, and their
      // messages would hide the cause.
      if (!ok && failure.empty()) failure = job.last.empty() ? "a part of the export failed" : job.last;
    }
    if ((*interrupted != 0 || !failure.empty()) && !stopped) {
      stopJobs(jobs);
      stopped = true;
    }
    long done = 0;
    for (const Job& job : jobs) done += job.done;
    updateExportProgress(&progress, done);
  }
  // A pipe can close shortly before its process can be reaped, so the loop above may leave jobs
  // running; these are waited for here, before their files are joined.
  for (Job& job : jobs) {
    if (!job.running) continue;
    waitpid(job.pid, &job.status, 0);
    job.running = false;
    const bool ok = WIFEXITED(job.status) && WEXITSTATUS(job.status) == 0;
    if (!ok && failure.empty()) failure = job.last.empty() ? "a part of the export failed" : job.last;
  }
  // Replaces any message from a part, since parts stopped by the interrupt report failures of
  // their own.
  if (*interrupted != 0) failure = "vexmont: export interrupted; nothing was kept";
  int status = 1;
  if (failure.empty()) {
    std::vector<const char*> names;
    for (const std::string& f : files) names.push_back(f.c_str());
    char why[1024] = {};
    if (joinExportParts(options.target.c_str(), names.data(), static_cast<int>(names.size()), why, sizeof why) == 0) {
      finishExportProgress(&progress, total);
      status = 0;
    } else {
      failure = std::string("vexmont: ") + why;
    }
  }
  // Must follow the join, which reads the part files from this folder.
  removePartsFolder(folder);
  if (status != 0) {
    // A part's own last line already names the program.
    std::fprintf(stderr, "%s\n", failure.compare(0, 8, "vexmont:") == 0 ? failure.c_str()
                                                                      : ("vexmont: " + failure).c_str());
    writeLog("\n PROGRAM: -- export failed: %s ", failure.c_str());
  }
  return status;
}
