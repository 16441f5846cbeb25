// SPDX-License-Identifier: GPL-2.0-or-later
// Texinfo files: every block of the file (an empty name) and the blocks of
// one material. Promises: names terminated, switches 0 or 1, colours and
// alpha inside 0..1, blend factors and kinds from their tables.
#include <GL/gl.h>

#include <initializer_list>

#include "fuzz_support.h"
#include "gfx/material.h"

namespace {

bool isSwitch(int value) { return value == 0 || value == 1; }

// The blend factors are not one run of numbers (GL_ONE is 1, GL_SRC_COLOR is 0x0300), so a range
// test would let undefined values through.
bool isOneOf(unsigned value, std::initializer_list<unsigned> allowed) {
  for (unsigned a : allowed)
    if (value == a) return true;
  return false;
}

void requireRecord(const TexInfo& r) {
  fuzz::requireTerminated(r.MatName, sizeof r.MatName);
  fuzz::requireTerminated(r.BaseName, sizeof r.BaseName);
  fuzz::requireTerminated(r.EnviName, sizeof r.EnviName);
  for (int flag : {r.Textured, r.EnvMapped, r.Repeat, r.MipMap, r.WireFrame, r.Animated, r.EnvADD})
    fuzz::require(isSwitch(flag));
  // Written as two positive comparisons, so a colour that is not a number fails as well.
  for (const float* colour : {r.Ambient, r.Diffuse, r.Specular})
    for (int i = 0; i < 3; ++i) fuzz::require(colour[i] >= 0.0f && colour[i] <= 1.0f);
  // Zero is excluded here, unlike for the colours: a record that is fully transparent breaks the
  // promise.
  fuzz::require(r.Alpha > 0.0f && r.Alpha <= 1.0f);
  // The two lists differ on purpose of the GL rules they follow: the destination colour factors
  // and the saturate factor belong to the source side, the source colour factors to the
  // destination side.
  fuzz::require(isOneOf(r.SourceAlpha, {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                        GL_SRC_ALPHA_SATURATE}));
  fuzz::require(isOneOf(r.DestAlpha, {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA}));
  fuzz::require(isOneOf(static_cast<unsigned>(r.AlphaCalc), {TEX_SOLID, TEX_STENCIL, TEX_CLRBLEND1}));
  fuzz::require(isOneOf(static_cast<unsigned>(r.AnimType), {0u, TEX_ANIM_LINEAR, TEX_ANIM_SINE}));
}

// Only a result of 1 promises a filled record; after any other result the record is left
// unchecked.
void readAs(const char* name) {
  TexInfo record{};
  if (readTexinfo(fuzz::Input::kFileName, name, &record) == 1) requireRecord(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  input.survives([] { readAs(""); });
  // The second pass runs even if the first ended in the fatal exit. A new Input writes the file
  // again and takes its own memory and file counts; it is destroyed before the first one.
  fuzz::Input again(data, size);
  again.survives([] { readAs("METAL"); });
  return 0;
}
