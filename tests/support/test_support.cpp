#include "core/fatal_error.h"
#include "gfx/gl_extensions.h"
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace {

[[noreturn]] void throwFatal(int status, const char* message) { throw FatalExit{status, message}; }

std::string readFd(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

}  // namespace

ScratchDir::ScratchDir() {
  previous_ = std::filesystem::current_path().string();
  char pattern[] = "/tmp/vexmont-test-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
  std::filesystem::current_path(path_);
}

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
FatalTrap::~FatalTrap() { setFatalTerminator(nullptr); }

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
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

ProgramRun runVexmont(const std::vector<std::string>& args) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VEXMONT_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VEXMONT_BINARY, argv.data());
    _exit(127);
  }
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
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
