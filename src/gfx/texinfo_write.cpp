// SPDX-License-Identifier: GPL-2.0-or-later
// Writing texinfo blocks: the layout a hand editor finds in the file, every
// block with the same keys in the same order; and appending one to a file
// whole or not at all.
#include <sys/stat.h>
#include <unistd.h>

#include "glcompat/gl_entry.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fatal_error.h"
#include "core/log.h"
#include "gfx/material.h"
#include "platform/platform.h"

namespace {

// Writes one material record as a block of quoted keys and values in a text file. writeTexinfo
// fixes the order of the keys, and each piece goes through put, directly or by way of putFlag and
// putTriple, so one check there covers them all. The name functions turn stored numbers into the
// words the file uses, with a fallback word for values they do not list. Nothing is kept between
// calls, and the file is left open for the caller.
void put(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A piece that does not reach the file leaves a half-written block behind:
// that is fatal.
void put(FILE* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(file, format, args);
  va_end(args);
  if (written <= 0) FATAL("Cannot save TexInfo information !");
}

// The default covers GL_SRC_ALPHA itself and every value not listed, so GL_SRC_COLOR, for one, is
// also written as GL_SRC_ALPHA.
const char* sourceFactorName(unsigned factor) {
  switch (factor) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case GL_DST_COLOR: return "GL_DST_COLOR";
    case GL_ONE_MINUS_DST_COLOR: return "GL_ONE_MINUS_DST_COLOR";
    case GL_SRC_ALPHA_SATURATE: return "GL_SRC_ALPHA_SATURATE";
    default: return "GL_SRC_ALPHA";
  }
}

// The list differs from the source one: it names the source colour factors, not the destination
// ones, and falls back to GL_ONE_MINUS_SRC_ALPHA.
const char* destFactorName(unsigned factor) {
  switch (factor) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    default: return "GL_ONE_MINUS_SRC_ALPHA";
  }
}

const char* alphaCalcName(int alphaCalc) {
  if (alphaCalc == TEX_STENCIL) return "TEX_STENCIL";
  if (alphaCalc == TEX_CLRBLEND1) return "TEX_CLRBLEND1";
  return "TEX_SOLID";
}

void putFlag(FILE* file, int value, const char* line) {
  // Only 1 writes the line; any other value leaves the key out of the block. Passing the line
  // through "%s" keeps a percent sign in it from being read as a conversion.
  if (value == 1) put(file, "%s", line);
}

// The format must hold exactly three float conversions, and v must point to at least three floats.
void putTriple(FILE* file, const char* format, const float* v) { put(file, format, v[0], v[1], v[2]); }

}  // namespace

void writeTexinfo(FILE* file, const TexInfo& r) {
  put(file, "\n\n { ");
  put(file, "\n \"MatName\"     \"<%s>\"  ", r.MatName);
  // The name is written only together with its flag: with Textured at 0, BaseName does not reach
  // the file. EnviName depends on EnvMapped in the same way.
  if (r.Textured == 1) {
    put(file, "\n \"BaseName\"    \"<%s>\"  ", r.BaseName);
    put(file, "\n \"Textured\"    \"<1>\"  ");
  }
  if (r.EnvMapped == 1) {
    put(file, "\n \"EnviName\"    \"<%s>\"  ", r.EnviName);
    put(file, "\n \"EnvMapped\"   \"<1>\"  ");
  }
  putFlag(file, r.Repeat, "\n \"Repeat\"      \"<1>\"  ");
  putFlag(file, r.MipMap, "\n \"MipMap\"      \"<1>\"  ");
  putFlag(file, r.WireFrame, "\n \"WireFrame\"   \"<1>\"  ");
  putFlag(file, r.Animated, "\n \"Animated\"    \"<1>\"  ");
  putFlag(file, r.EnvADD, "\n \"EnvADD\"      \"<1>\"  ");
  putTriple(file, "\n \"Ambient\"     \"<%f %f %f>\"  ", r.Ambient);
  putTriple(file, "\n \"Diffuse\"     \"<%f %f %f>\"  ", r.Diffuse);
  putTriple(file, "\n \"Specular\"    \"<%f %f %f>\"  ", r.Specular);
  // %f keeps six decimals, so 0.5 is written as 0.500000 and 0.0000004 as 0.000000.
  put(file, "\n \"Alpha\"       \"<%f>\"  ", r.Alpha);
  put(file, "\n \"SourceAlpha\" \"<%s>\"  ", sourceFactorName(r.SourceAlpha));
  put(file, "\n \"DestAlpha\"   \"<%s>\"  ", destFactorName(r.DestAlpha));
  put(file, "\n \"AlphaCalc\"   \"<%s>\"  ", alphaCalcName(r.AlphaCalc));
  put(file, "\n \"AnimType\"    \"<%s>\"  ", r.AnimType == TEX_ANIM_SINE ? "TEX_ANIM_SINE" : "TEX_ANIM_LINEAR");
  put(file, "\n");
  putTriple(file, "\n \"BaseRotAxis\"    \"<%f %f %f>\"  ", r.BaseRotAxis);
  put(file, "\n \"BaseRotAngle\"   \"<%f>\"  ", r.BaseRotAngle);
  putTriple(file, "\n \"DeltaRotAxis\"   \"<%f %f %f>\"  ", r.DeltaRotAxis);
  put(file, "\n \"DeltaRotAngle\"  \"<%f>\"  ", r.DeltaRotAngle);
  putTriple(file, "\n \"BaseScale\"      \"<%f %f %f>\"  ", r.BaseScale);
  putTriple(file, "\n \"DeltaScale\"     \"<%f %f %f>\"  ", r.DeltaScale);
  putTriple(file, "\n \"BaseTrans\"      \"<%f %f %f>\"  ", r.BaseTrans);
  putTriple(file, "\n \"DeltaTrans\"     \"<%f %f %f>\"  ", r.DeltaTrans);
  put(file, "\n \"FrameFactor\"    \"<%f>\"  ", r.FrameFactor);
  put(file, "\n } \n\n");
  std::fflush(file);
}

namespace {

// The block as the file would get it, made in memory first so that the
// append is one write.
std::string blockBytes(const TexInfo& record) {
  char* text = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&text, &size);
  if (memory == nullptr) FATAL("Null pointer !");
  writeTexinfo(memory, record);
  std::fclose(memory);
  std::string bytes(text, size);
  std::free(text);
  return bytes;
}

}  // namespace

bool appendTexinfo(const char* path, const TexInfo& record, int* error) {
  const std::string block = blockBytes(record);
  char resolved[4096];
  const bool existed = platform::resolveDataPath(path, resolved, sizeof resolved);
  FILE* file = platform::openDataFile(path, "a+b");
  if (file == nullptr) {
    logRefusedDataFile(path);
    FATAL("Cannot open texinfo file for update !");
  }
  const int fd = fileno(file);
  struct stat st;
  const off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
  // Written, flushed and on the disk, or the failure seen: a full disk may
  // only show when the data are written out.
  bool ok = before >= 0 && std::fwrite(block.data(), 1, block.size(), file) == block.size() &&
            std::fflush(file) == 0 && fsync(fd) == 0;
  *error = ok ? 0 : errno;
  if (!ok && before >= 0 && ftruncate(fd, before) != 0) *error = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    *error = errno;
    if (platform::resolveDataPath(path, resolved, sizeof resolved)) truncate(resolved, before);
  }
  // A file this append made goes again, so that nothing is left of it.
  if (!ok && !existed && platform::resolveDataPath(path, resolved, sizeof resolved)) unlink(resolved);
  return ok;
}
