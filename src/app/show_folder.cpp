// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/show_folder.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/log.h"
#include "platform/platform.h"

namespace {

// Decides which folder a show is played from and where the log is written. enterSampleShow finds
// the sample show by its place relative to the running program and makes it the current folder, or
// explains on standard error what a show folder needs. placeLog keeps the log in the current
// folder when that can be written and otherwise moves it to the user's state folder, leaving a
// handler behind for failures that appear later. Both depend on the process's current folder, so a
// change of folder has to come before placeLog for its test to cover the new one.
constexpr const char* kSampleShowPlace = "../share/vexmont/demo";

// What a show folder holds and how to name one.
std::string showFolderHelp() {
  return
      "A show folder holds timeline.mx, which names the layout files; the scene scripts,\n"
      "scenes and pictures those name; DATA/ with the fixed pictures (the loader, the font\n"
      "and the panel's pictures); flare/ with the lens-flare pictures; and the eleven tunes\n"
      "msx/TUNE00.XM .. msx/TUNE10.XM. docs/AUTHORING.md tells how to make one.\n"
      "To play a show, name its folder: vexmont -C DIR\n";
}

std::string currentFolder() {
  char path[PATH_MAX];
  // getcwd fails when the folder has been removed or its path is too long; "." keeps the result
  // usable as the front of a path.
  return getcwd(path, sizeof path) != nullptr ? path : ".";
}

// The folder the state of user programs goes to, per the XDG base-directory
// rules: a relative XDG_STATE_HOME is to be ignored.
std::string stateHome() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the user database is asked instead; it may have no entry
  // for this user, hence the second test below.
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] == '\0') return "";
  return std::string(home) + "/.local/state";
}

// mkdir -p with the owner alone allowed in, as state folders should be.
bool makeFolders(const std::string& path, std::string* why) {
  // Makes one longer prefix per turn, starting past the leading slash: "/a/b" gives "/a", then the
  // whole path once no slash is left.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    // A folder that already exists is no failure and keeps its own permissions.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    // Has to come before the loop's step, where npos + 1 would wrap to 0 and start the search
    // over.
    if (at == std::string::npos) return true;
  }
}

// When program.log cannot be written where it is, the state folder takes
// the log as it does for a read-only show; said once on standard error.
bool moveLogToStateFolder(const char* failed, int error) {
  // Made absolute so that it can be compared with the state path and tells the reader the full
  // place.
  std::string where = failed;
  if (where[0] != '/') where = currentFolder() + "/" + where;
  const char* kind = platform::dataFileKind(failed);
  const std::string reason = kind != nullptr ? std::string("it is ") + kind : std::strerror(error);
  std::string why;
  const std::string path = stateLogPath(&why);
  // The order matters: if the state folder's log is itself the one that failed, setting it again
  // would not help. `why` is still empty when stateLogPath succeeded, which is how the next line
  // knows to supply a reason.
  if (path.empty() || path == where || !setLogPath(path.c_str())) {
    if (why.empty()) why = path == where ? "it is in the state folder already" : "its path is too long";
    std::fprintf(stderr, "vexmont: the log cannot be written to %s (%s) and has nowhere else to go (%s); "
                 "nothing more is logged\n", where.c_str(), reason.c_str(), why.c_str());
    return false;
  }
  std::fprintf(stderr, "vexmont: the log cannot be written to %s (%s); it is in %s\n", where.c_str(), reason.c_str(),
               path.c_str());
  return true;
}

}  // namespace

std::string runningProgramPath() {
  char path[PATH_MAX];
  // Resolving the link gives the program's real place, even when it was started through a symbolic
  // link.
  return realpath("/proc/self/exe", path) != nullptr ? path : "";
}

std::string sampleShowFolder(const std::string& programPath) {
  if (programPath.empty()) return "";
  const std::filesystem::path program = std::filesystem::absolute(programPath);
  // "/usr/bin/vexmont" gives "/usr/share/vexmont/demo". The ".." is removed in the text alone, so
  // the folder need not exist.
  return (program.parent_path() / kSampleShowPlace).lexically_normal().string();
}

bool holdsShow(const std::string& folder) {
  // Without this an empty name would look for "/timeline.mx" in the root folder.
  if (folder.empty()) return false;
  char path[PATH_MAX];
  return platform::resolveDataPath((folder + "/timeline.mx").c_str(), path, sizeof path);
}

std::string noShowText(const std::string& folder, const std::string& sampleFolder) {
  std::string text = "vexmont: no show to play: there is no timeline.mx in " + folder + "\n";
  text += sampleFolder.empty() ? "and no sample show could be looked for (the program's own path is unknown).\n"
                               : "and no sample show in " + sampleFolder + ".\n";
  return text + showFolderHelp();
}

std::string notAShowText(const std::string& folder) {
  return "vexmont: no show to play: there is no timeline.mx in " + folder + "\n" + showFolderHelp();
}

bool enterSampleShow(bool mayShowBox) {
  const std::string sample = sampleShowFolder(runningProgramPath());
  // The folder is changed only once the timeline has been found, so on failure the text below
  // still names the folder the user started in.
  if (holdsShow(sample) && chdir(sample.c_str()) == 0) {
    std::fprintf(stderr, "vexmont: no show in this folder; playing the sample show in %s\n", sample.c_str());
    return true;
  }
  const std::string text = noShowText(currentFolder(), sample);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  // Started from a menu there is no terminal to read standard error in.
  if (mayShowBox) platform::showMessageBoxOnDisplay(nullptr, text.c_str(), "vexmont");
  return false;
}

// Makes the folder but not the log file. `why` is written only on failure, so callers pass it in
// empty and can tell a missing folder from a path that setLogPath refused.
std::string stateLogPath(std::string* why) {
  const std::string home = stateHome();
  if (home.empty()) {
    *why = "there is no home folder to keep it in";
    return "";
  }
  const std::string folder = home + "/vexmont";
  if (!makeFolders(folder, why)) return "";
  // Making the folders also succeeds when they were there before, so whether they can be written
  // is a separate question.
  if (!platform::folderWritable(folder.c_str())) {
    *why = folder + " is read-only too";
    return "";
  }
  return folder + "/program.log";
}

void placeLog() {
  setLogPath(nullptr);
  // Set before the test below because a writable folder may still hold a program.log that cannot
  // be written, which shows only when a message is logged.
  setLogFailureHandler(moveLogToStateFolder);
  const std::string folder = currentFolder();
  if (platform::folderWritable(folder.c_str())) return;
  std::string why;
  const std::string path = stateLogPath(&why);
  if (path.empty() || !setLogPath(path.c_str())) {
    setLogFailureHandler(nullptr);  // said here, once
    std::fprintf(stderr, "vexmont: %s is read-only and the log has nowhere else to go (%s); nothing is logged\n",
                 folder.c_str(), why.empty() ? "its path is too long" : why.c_str());
    return;
  }
  std::fprintf(stderr, "vexmont: %s is read-only; the log is in %s\n", folder.c_str(), path.c_str());
}
