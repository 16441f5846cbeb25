// SPDX-License-Identifier: GPL-2.0-or-later
// The folder form of an export: every frame as a numbered PNG
// ("frame-000000.png" on) and the whole sound as one 16-bit stereo WAV
// ("music.wav"), for editors that take pictures and sound apart. The folder
// is filled under a temporary name and renamed when complete.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/alloc_tracker.h"
#include "export/export_local.h"
#include "export/wav_write.h"
#include "gfx/png_write.h"

namespace {

constexpr int kPathSize = 4096;
constexpr int kWhySize = 512;
constexpr const char* kSoundName = "music.wav";
// zlib's fastest level: an export writes hundreds of large pictures, and
// the editors that read them care about time more than bytes.
constexpr int kPngCompression = 1;

bool isOurFile(const char* name) {
  unsigned number = 0;
  char tail = 0;
  return std::strcmp(name, kSoundName) == 0 || std::sscanf(name, "frame-%6u.png%c", &number, &tail) == 1;
}

// Removes what an export left in its scratch `folder` (our own files only)
// and the folder itself; true when it is gone.
bool removeOurFolder(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return errno == ENOENT;
  char path[kPathSize];
  while (const dirent* entry = readdir(dir)) {
    if (!isOurFile(entry->d_name)) continue;
    std::snprintf(path, sizeof path, "%s/%s", folder, entry->d_name);
    std::remove(path);
  }
  closedir(dir);
  return rmdir(folder) == 0;
}

void removeKilledFolder(const char* folder) { removeOurFolder(folder); }

// True when `folder` does not exist or holds nothing.
bool absentOrEmpty(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return errno == ENOENT;
  bool empty = true;
  while (const dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
  closedir(dir);
  return empty;
}

class FrameFolder final : public ExportSink {
 public:
  ~FrameFolder() override {
    if (sound_ != nullptr) std::fclose(sound_);
    if (!finished_ && made_) removeOurFolder(temporaryName_);
  }

  bool open(const char* target, const ExportFormat& format, char* why, int whySize) {
    format_ = format;
    std::snprintf(finalName_, sizeof finalName_, "%.*s", static_cast<int>(std::strlen(target) - 1), target);
    if (!absentOrEmpty(finalName_)) {
      sayWhy(why, whySize, "cannot write %s: the folder is not empty", target);
      return false;
    }
    forEachDeadScratch(target, removeKilledFolder);
    if (!makeScratch(target, true, temporaryName_, sizeof temporaryName_)) {
      sayWhy(why, whySize, "cannot write %s: %s", target, std::strerror(errno));
      return false;
    }
    made_ = true;
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s/%s", temporaryName_, kSoundName);
    sound_ = std::fopen(path, "wb");
    if (sound_ == nullptr || !writeWavHeader(sound_, format.soundRate, 0)) {
      sayWhy(why, whySize, "cannot write %s: %s", target, std::strerror(errno));
      return false;
    }
    return true;
  }

  bool addPicture(const unsigned char* rgba) override {
    if (failed()) return false;
    const auto start = std::chrono::steady_clock::now();
    char path[kPathSize];
    std::snprintf(path, sizeof path, "%s/frame-%06d.png", temporaryName_, pictures_);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return fail();
    const bool written = writePngStream(file, PngRows{rgba, format_.width, format_.height, 4, true}, kPngCompression, false);
    // A full disk shows at the close as often as at a write.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) return fail();
    ++pictures_;
    costs_.writing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
  }

  bool addSound(const int16_t* samples, int frames) override {
    if (failed()) return false;
    if (!writeWavSamples(sound_, samples, frames)) return fail();
    soundFrames_ += frames;
    return true;
  }

  bool finish() override {
    if (failed()) return false;
    const bool patched = finishWavHeader(sound_, format_.soundRate, soundFrames_);
    const bool closed = std::fclose(sound_) == 0;
    sound_ = nullptr;
    if (!patched || !closed) return fail();
    if (std::rename(temporaryName_, finalName_) != 0) return fail();
    finished_ = true;
    return true;
  }

  const char* error() const override { return why_; }
  ExportCosts costs() const override { return costs_; }

 private:
  bool failed() const { return why_[0] != '\0'; }
  bool fail() {
    if (!failed()) sayWhy(why_, kWhySize, "writing %s/ failed: %s", finalName_, std::strerror(errno != 0 ? errno : EIO));
    return false;
  }

  ExportFormat format_;
  char finalName_[kPathSize] = {};
  char temporaryName_[kPathSize] = {};
  char why_[kWhySize] = {};
  FILE* sound_ = nullptr;
  long long soundFrames_ = 0;
  int pictures_ = 0;
  bool made_ = false;
  bool finished_ = false;
  ExportCosts costs_;
};

}  // namespace

ExportSink* openFrameFolder(const char* target, const ExportFormat& format, char* why, int whySize) {
  auto* folder = TRACKED_NEW(FrameFolder);
  if (folder == nullptr) {
    sayWhy(why, whySize, "no memory to write %s", target);
    return nullptr;
  }
  if (!folder->open(target, format, why, whySize)) {
    trackedDelete(folder);
    return nullptr;
  }
  return folder;
}
