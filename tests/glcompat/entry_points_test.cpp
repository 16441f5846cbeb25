// SPDX-License-Identifier: GPL-2.0-or-later
// The table starts out as the desktop GL's own functions, so a desktop run
// calls exactly what it called before the table existed.
#define VX_GLCOMPAT_INSIDE
#include "glcompat/gl_entry.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(EntryPointsTest, DefaultTableHoldsTheDesktopFunctions) {
  const glcompat::EntryPoints& table = glcompat::g_entryPoints;
#define VX_CHECK_ENTRY(name) EXPECT_EQ(table.name, &::name) << #name;
  VX_GL_ENTRY_POINTS(VX_CHECK_ENTRY)
#undef VX_CHECK_ENTRY
  EXPECT_EQ(table.procAddress, &platform::glProcAddress);
}

}  // namespace
