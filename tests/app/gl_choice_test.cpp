// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing the GL a run draws on: --gl and VEXMONT_GL, and what a user sees
// when the choice cannot be had.
#include <string>
#include <vector>

#include "support/demo_folder.h"
#include "support/test_support.h"

namespace {

class GlChoiceTest : public ::testing::Test {
 protected:
  GlChoiceTest() { demo::writeMinimalShow(); }
  ScratchDir dir;
};

TEST_F(GlChoiceTest, BadChoicesEndWithStatusTwoAndOneLine) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {{"--headless", "--gl", "es2"}, {}, "vexmont: bad value for --gl: 'es2'\n"},
      {{"--headless", "--gl"}, {}, "vexmont: option --gl needs desktop or es3\n"},
      {{"--headless"}, {"VEXMONT_GL=gles"}, "vexmont: bad value for VEXMONT_GL: 'gles'\n"},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.env = c.env;
    const ProgramRun run = runVexmont(c.args, setup);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(readWholeFile("program.log"), "");
}

// A driver that offers OpenGL ES 2 only: the run ends with one line, before
// anything is drawn, whether the choice came from the option or from the
// environment; the option outranks the environment.
TEST_F(GlChoiceTest, NoEs3ContextEndsWithStatusOneAndOneLine) {
  const std::string prefix = "vexmont: no OpenGL ES 3.0 context: ";
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
  } cases[] = {
      {{"--headless", "--frames", "1", "--gl", "es3"}, {"MESA_GLES_VERSION_OVERRIDE=2.0"}},
      {{"--headless", "--frames", "1"}, {"MESA_GLES_VERSION_OVERRIDE=2.0", "VEXMONT_GL=es3"}},
  };
  for (const auto& c : cases) {
    RunSetup setup;
    setup.env = c.env;
    const ProgramRun run = runVexmont(c.args, setup);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    EXPECT_EQ(countOccurrences(run.err, "\n"), 1) << run.err;
    EXPECT_EQ(readWholeFile("program.log").find("Program finished normaly"), std::string::npos);
  }
  RunSetup desktopWins;
  desktopWins.env = {"MESA_GLES_VERSION_OVERRIDE=2.0", "VEXMONT_GL=es3"};
  const ProgramRun run = runVexmont({"--headless", "--frames", "1", "--gl", "desktop"}, desktopWins);
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
