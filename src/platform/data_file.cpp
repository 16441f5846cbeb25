// SPDX-License-Identifier: GPL-2.0-or-later
// Data files are named the way the data was written on a case-blind system:
// "DATA/LOADER.JPG" and "Data/loader.jpg" mean one file, and 3DS scenes name
// their pictures in capitals. A name resolves to the exact path when that
// exists, otherwise component by component ignoring letter case.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

FolderWritableCheck g_writableCheck = nullptr;

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` ignoring case; the smallest
// such name when several differ only in case, so the choice is stable.
bool findIgnoringCase(const std::string& dir, const std::string& name, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(d)) {
    if (strcasecmp(entry->d_name, name.c_str()) != 0) continue;
    if (!any || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
    any = true;
  }
  closedir(d);
  return any;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Resolves every component but the last when `allButLast`; returns false when
// a component cannot be found. `leaf` receives the last component as given.
bool resolveComponents(const char* name, bool allButLast, std::string* out, std::string* leaf) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string resolved = path.size() > 0 && path[0] == '/' ? "/" : "";
  size_t pos = resolved.size();
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(pos, end - pos);
    const bool last = end == path.size();
    pos = end + 1;
    if (part.empty()) continue;
    if (last && allButLast) {
      *leaf = part;
      break;
    }
    const std::string exact = join(resolved, part);
    std::string match;
    if (part == "." || part == ".." || exists(exact)) {
      resolved = exact;
    } else if (findIgnoringCase(resolved, part, &match)) {
      resolved = join(resolved, match);
    } else {
      return false;
    }
  }
  *out = resolved;
  return true;
}

// The open(2) flags for an fopen mode. Never O_TRUNC: a file is emptied only
// once it is known to be a regular file.
bool openFlagsOf(const char* mode, int* flags, bool* truncate) {
  const bool update = std::strchr(mode, '+') != nullptr;
  // Without blocking: opening a named pipe with no writer (or, to write, no
  // reader) would wait for ever.
  *flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  *truncate = false;
  switch (mode[0]) {
    case 'r': *flags |= update ? O_RDWR : O_RDONLY; return true;
    case 'w': *flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT; *truncate = true; return true;
    case 'a': *flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; return true;
    default: return false;
  }
}

// Data are regular files. A file only written to may also be a device, so
// that a log can be sent to /dev/null.
bool acceptable(const struct stat& st, int flags) {
  if (S_ISREG(st.st_mode)) return true;
  return S_ISCHR(st.st_mode) && (flags & O_ACCMODE) == O_WRONLY;
}

FILE* openChecked(const char* path, const char* mode) {
  int flags = 0;
  bool truncate = false;
  if (!openFlagsOf(mode, &flags, &truncate)) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = ::open(path, flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && !acceptable(st, flags)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    ok = false;
  }
  // Reads and writes block again from here on, as fopen's do.
  if (ok) ok = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
  if (ok && truncate && S_ISREG(st.st_mode)) ok = ftruncate(fd, 0) == 0;
  FILE* file = ok ? fdopen(fd, mode) : nullptr;
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace

const char* dataFileKind(const char* name) {
  char path[4096];
  struct stat st;
  if (!resolveDataPath(name, path, sizeof path) || stat(path, &st) != 0 || S_ISREG(st.st_mode)) return nullptr;
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

bool resolveDataPath(const char* name, char* out, int outSize) {
  if (name == nullptr || name[0] == '\0' || outSize <= 0) return false;
  std::string resolved, leaf;
  if (exists(name)) {
    resolved = name;
  } else if (!resolveComponents(name, false, &resolved, &leaf) || !exists(resolved)) {
    return false;
  }
  if (static_cast<int>(resolved.size()) >= outSize) return false;
  std::memcpy(out, resolved.c_str(), resolved.size() + 1);
  return true;
}

bool folderWritable(const char* folder) {
  if (g_writableCheck != nullptr) return g_writableCheck(folder);
  struct stat st;
  if (folder == nullptr || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // access() answers for the real user and says EROFS on a read-only mount,
  // which is what a write here would meet.
  return access(folder, W_OK) == 0;
}

void setFolderWritableCheck(FolderWritableCheck check) { g_writableCheck = check; }

bool inReadOnlyFolder(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  std::string dir, leaf;
  if (!resolveComponents(name, true, &dir, &leaf)) return false;
  if (dir.empty()) dir = ".";
  if (!exists(dir)) return false;
  return !folderWritable(dir.c_str());
}

FILE* openDataFile(const char* name, const char* mode) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  char path[4096];
  if (resolveDataPath(name, path, sizeof path)) return openChecked(path, mode);
  if (mode[0] != 'w' && mode[0] != 'a') return nullptr;
  // A new file: its folders are found as usual, its own name stays as given.
  std::string dir, leaf;
  if (!resolveComponents(name, true, &dir, &leaf) || leaf.empty()) return nullptr;
  return openChecked(join(dir, leaf).c_str(), mode);
}

}  // namespace platform
