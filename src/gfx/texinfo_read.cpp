// SPDX-License-Identifier: GPL-2.0-or-later
// Reading texinfo blocks. Every block of the file is examined, so the last
// block for a name decides, and an empty name takes the file's last block.
#include "glcompat/gl_entry.h"

#include <cstdio>
#include <cstring>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "gfx/material.h"
#include "parse/parse.h"
#include "platform/platform.h"

namespace {

// Fills a TexInfo record from the blocks of a text file. readTexinfo loads the file, walks it
// block by block and hands each one whose name matches to readBlock, which clears the record and
// reads the keys through Parser, with small helpers for strings, triples, colours and named
// constants. A string from Parser::readString is freed here once it has been used. A file that
// cannot be opened, is empty or has no matching block gives 0 and leaves the record untouched; a
// read error or an unknown constant name is fatal.
constexpr int kTexinfoReadError = 3301;

struct NamedValue {
  const char* name;
  unsigned value;
};

// Names match exactly, letter case included. The two factor tables differ as GL's blend function
// does: the destination colour and the saturate factor are source factors, the source colour is a
// destination factor.
constexpr NamedValue kSourceFactors[] = {
    {"GL_ZERO", GL_ZERO},
    {"GL_ONE", GL_ONE},
    {"GL_DST_COLOR", GL_DST_COLOR},
    {"GL_ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"GL_SRC_ALPHA", GL_SRC_ALPHA},
    {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"GL_DST_ALPHA", GL_DST_ALPHA},
    {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"GL_SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
};

constexpr NamedValue kDestFactors[] = {
    {"GL_ZERO", GL_ZERO},
    {"GL_ONE", GL_ONE},
    {"GL_SRC_COLOR", GL_SRC_COLOR},
    {"GL_ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
    {"GL_SRC_ALPHA", GL_SRC_ALPHA},
    {"GL_ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"GL_DST_ALPHA", GL_DST_ALPHA},
    {"GL_ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
};

constexpr NamedValue kAlphaCalcs[] = {
    {"TEX_SOLID", TEX_SOLID}, {"TEX_STENCIL", TEX_STENCIL}, {"TEX_CLRBLEND1", TEX_CLRBLEND1}};

constexpr NamedValue kAnimTypes[] = {{"TEX_ANIM_LINEAR", TEX_ANIM_LINEAR}, {"TEX_ANIM_SINE", TEX_ANIM_SINE}};

struct Block {
  const char* text;
  int length;
};

// The value of a key whose text must be one of a table's names; null text
// (an optional key that is missing) gives `fallback`.
template <size_t N>
unsigned namedValue(const char* key, int required, const Block& b, const NamedValue (&table)[N], unsigned fallback) {
  char* text = Parser::readString(key, required, b.text, b.length);
  if (text == nullptr) return fallback;
  for (const NamedValue& entry : table) {
    if (std::strcmp(text, entry.name) == 0) {
      TRACKED_FREE(text);
      return entry.value;
    }
  }
  // The message quotes the text, so it is built before the text is freed; a long one is cut to 255
  // characters.
  char what[256];
  std::snprintf(what, sizeof what, "key %s: %s is not a name it takes", key, text);
  TRACKED_FREE(text);
  FATAL_AT("Bad value !", Parser::keyPlace(key, b.text, b.length), what);
}

void readName(const char* key, int required, const Block& b, char* out, size_t size) {
  char* text = Parser::readString(key, required, b.text, b.length);
  // With the key missing, `out` keeps what it held: the empty string, since readBlock clears the
  // record first.
  if (text == nullptr) return;
  std::strncpy(out, text, size - 1);
  out[size - 1] = '\0';
  TRACKED_FREE(text);
}

void readTriple(const char* key, const Block& b, float* out) {
  const Vector3 v = Parser::readVector3(key, 0, b.text, b.length);
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Not a number counts as 0, like any other value below the range.
float clamp01(float v) {
  // Written as a negated test because a comparison with a NaN is false: `v <= 0.0f` would let it
  // through. So -0.2 and NaN give 0, and 1.7 gives 1.
  if (!(v > 0.0f)) return 0.0f;
  return v > 1.0f ? 1.0f : v;
}

void readColour(const char* key, const Block& b, float* out) {
  readTriple(key, b, out);
  for (int i = 0; i < 3; ++i) out[i] = clamp01(out[i]);
}

// Runs for animated materials only; for the others these fields stay zero, BaseScale included.
void readAnimation(const Block& b, TexInfo* r) {
  readTriple("\"BaseRotAxis\"", b, r->BaseRotAxis);
  readTriple("\"DeltaRotAxis\"", b, r->DeltaRotAxis);
  readTriple("\"BaseScale\"", b, r->BaseScale);
  readTriple("\"DeltaScale\"", b, r->DeltaScale);
  readTriple("\"BaseTrans\"", b, r->BaseTrans);
  readTriple("\"DeltaTrans\"", b, r->DeltaTrans);
  r->BaseRotAngle = Parser::readFloat("\"BaseRotAngle\"", 0, b.text, b.length);
  r->DeltaRotAngle = Parser::readFloat("\"DeltaRotAngle\"", 0, b.text, b.length);
  // An all-zero scale would squash the texture to a point: it means "no scale".
  if (r->BaseScale[0] == 0.0f && r->BaseScale[1] == 0.0f && r->BaseScale[2] == 0.0f)
    r->BaseScale[0] = r->BaseScale[1] = r->BaseScale[2] = 1.0f;
}

void readBlock(const Block& b, const char* name, TexInfo* r) {
  // Clearing first means that a later block of the same name replaces an earlier one whole instead
  // of merging with it, and that the strncpy below, which stops one byte short, leaves a
  // terminated name.
  std::memset(r, 0, sizeof *r);
  std::strncpy(r->MatName, name, sizeof r->MatName - 1);
  r->Textured = Parser::readBool("\"Textured\"", 0, b.text, b.length);
  // A textured material must name its picture, while EnviName below may be missing even when
  // EnvMapped is 1.
  if (r->Textured == 1) readName("\"BaseName\"", 1, b, r->BaseName, sizeof r->BaseName);
  r->EnvMapped = Parser::readBool("\"EnvMapped\"", 0, b.text, b.length);
  if (r->EnvMapped == 1) readName("\"EnviName\"", 0, b, r->EnviName, sizeof r->EnviName);
  r->Repeat = Parser::readBool("\"Repeat\"", 0, b.text, b.length);
  r->MipMap = Parser::readBool("\"MipMap\"", 0, b.text, b.length);
  r->WireFrame = Parser::readBool("\"WireFrame\"", 0, b.text, b.length);
  r->Animated = Parser::readBool("\"Animated\"", 0, b.text, b.length);
  r->EnvADD = Parser::readBool("\"EnvADD\"", 0, b.text, b.length);
  readColour("\"Ambient\"", b, r->Ambient);
  readColour("\"Diffuse\"", b, r->Diffuse);
  readColour("\"Specular\"", b, r->Specular);
  r->Alpha = Parser::readFloat("\"Alpha\"", 0, b.text, b.length);
  // Out of range, or not a number at all: opaque.
  if (!(r->Alpha > 0.0f && r->Alpha <= 1.0f)) r->Alpha = 1.0f;
  r->SourceAlpha = namedValue("\"SourceAlpha\"", 1, b, kSourceFactors, 0);
  r->DestAlpha = namedValue("\"DestAlpha\"", 1, b, kDestFactors, 0);
  r->AlphaCalc = static_cast<int>(namedValue("\"AlphaCalc\"", 1, b, kAlphaCalcs, 0));
  // Of the four named constants only this one is optional: without the key the animation is
  // linear.
  r->AnimType = static_cast<int>(namedValue("\"AnimType\"", 0, b, kAnimTypes, TEX_ANIM_LINEAR));
  if (r->Animated == 1) readAnimation(b, r);
  r->FrameFactor = Parser::readFloat("\"FrameFactor\"", 0, b.text, b.length);
}

bool isEmptyFile(const char* path) {
  FILE* file = platform::openDataFile(path, "rb");
  // Not being able to open the file is not emptiness; readTextFile meets the same file next and
  // reports it by its status.
  if (file == nullptr) return false;
  const bool empty = std::fgetc(file) == EOF;
  std::fclose(file);
  return empty;
}

}  // namespace

int readTexinfo(const char* path, const char* name, TexInfo* record) {
  // A file just created, with nothing in it yet, describes nothing.
  if (isEmptyFile(path)) return 0;
  ReadingFile reading(path);
  Parser::TextFile file{};
  const Parser::FileStatus status = Parser::readTextFile(path, &file);
  // A missing file counts as "no such material", but one that opens and then fails to read stops
  // the program.
  if (status == Parser::FileStatus::kCannotOpen) return 0;
  if (status == Parser::FileStatus::kReadError)
    Parser::fatalCheckAt(__LINE__, __FILE__, "Parser::File read error !", kTexinfoReadError, nullptr,
                         "unreadable");
  reading.setText(file.text, file.length);
  int matched = 0;
  const char* rest = file.text;
  int restLength = file.length;
  int blockLength = 0;
  while (const char* block = Parser::findBlock(rest, restLength, &blockLength)) {
    const Block b{block, blockLength};
    reading.setPlace(block, nullptr);
    // The name is a required key in each block, also in those that turn out not to match.
    char* blockName = Parser::readString("\"MatName\"", 1, block, blockLength);
    if (name[0] == '\0' || std::strcmp(name, blockName) == 0) {
      readBlock(b, name, record);
      matched = 1;
    }
    TRACKED_FREE(blockName);
    // Skips the text before the block, the block itself and the one character after it: a block of
    // 50 characters found at offset 10 moves the scan on by 61. Both the pointer and the remaining
    // length move by the same amount, so they keep describing the same tail of the file.
    const int consumed = static_cast<int>(block - rest) + blockLength + 1;
    rest += consumed;
    restLength -= consumed;
  }
  Parser::freeTextFile(&file);
  return matched;
}
