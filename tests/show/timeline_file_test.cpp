// SPDX-License-Identifier: GPL-2.0-or-later
#include "show/timeline_file.h"

#include <limits>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> g_loaded;
void recordLoad(int index, const char* name, void*) {
  EXPECT_EQ(index, static_cast<int>(g_loaded.size()));
  g_loaded.push_back(name);
}

class TimelineFileTest : public ::testing::Test {
 protected:
  void SetUp() override { g_loaded.clear(); }
  void TearDown() override { freeTimeline(&timeline); }
  void read(const std::string& text) {
    writeWholeFile("timeline.mx", text);
    readTimeline("timeline.mx", &timeline, recordLoad, nullptr);
  }
  // Layout name and layer time shown at a frame time.
  std::pair<std::string, float> at(float frameTime) {
    int layout = -1, offset = 0;
    findSegment(timeline, &frameTime, &layout, &offset);
    return {timeline.layouts[layout].name, frameTime - static_cast<float>(offset)};
  }
  ScratchDir dir;
  Timeline timeline;
};

TEST_F(TimelineFileTest, SegmentsLayoutsAndTheEndFrame) {
  read("# a show\n500 0 layouts/intro.txt\n1200 0 layouts/city.txt\t// comment\n"
       "1800 -700 LAYOUTS/Intro.TXT\r\n1801 0 <END>\n");
  EXPECT_EQ(g_loaded, (std::vector<std::string>{"layouts/intro.txt", "layouts/city.txt"}));
  EXPECT_EQ(timeline.lastFrame, 1800);
  struct Case {
    float frame;
    const char* layout;
    float layerTime;
  };
  const Case cases[] = {
      {0, "layouts/intro.txt", 0},        {250.5f, "layouts/intro.txt", 250.5f},
      {500, "layouts/intro.txt", 500},    // a shared boundary belongs to the layout loaded first
      {501, "layouts/city.txt", 1},       {1199, "layouts/city.txt", 699},
      {1200, "layouts/intro.txt", 700},   {1800, "layouts/intro.txt", 1300},
  };
  for (const Case& c : cases) {
    const auto [layout, time] = at(c.frame);
    EXPECT_EQ(layout, c.layout) << c.frame;
    EXPECT_FLOAT_EQ(time, c.layerTime) << c.frame;
  }
  const std::string log = readWholeFile("program.log");
  EXPECT_NE(log.find("\n PROGRAM: -- Adding layouts/city.txt [(500) (1200) (0)] of layouts"), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- LastFrame will be 1800 "), std::string::npos);
}

TEST_F(TimelineFileTest, WithoutAnEndLineTheTimelineLoops) {
  read("100 0 a.txt\n200 0 b.txt\n");
  EXPECT_EQ(timeline.lastFrame, kNoLastFrame);
  float frameTime = 250.0f;
  int layout = -1, offset = -1;
  findSegment(timeline, &frameTime, &layout, &offset);
  EXPECT_EQ(frameTime, 0.0f);
  EXPECT_EQ(layout, 0);
}

// Show time is a float and --start takes any number: times beyond every
// frame a line can name (or not a number) are past the end, never a frame
// number of their own.
TEST_F(TimelineFileTest, TimesOutsideTheFrameRangeLoopBackToTheStart) {
  read("100 0 a.txt\n2147483647 0 b.txt\n");
  for (float time : {2147483648.0f, 3e9f, 1e30f, -3e9f, std::numeric_limits<float>::quiet_NaN()}) {
    float frameTime = time;
    int layout = -1, offset = -1;
    findSegment(timeline, &frameTime, &layout, &offset);
    EXPECT_EQ(frameTime, 0.0f) << time;
    EXPECT_EQ(layout, 0) << time;
  }
}

// A time shift at the end of int's range on a stretch that does not begin
// at 0: the layer time is as far out as the numbers say, with no overflow.
TEST_F(TimelineFileTest, ExtremeTimeShiftsGiveFarLayerTimes) {
  read("100 0 a.txt\n200 2147483647 b.txt\n300 -2147483648 c.txt\n");
  EXPECT_FLOAT_EQ(at(150.0f).second, 150.0f - 100.0f - 2147483647.0f);
  EXPECT_FLOAT_EQ(at(250.0f).second, 250.0f - 200.0f + 2147483648.0f);
}

TEST_F(TimelineFileTest, NumbersReadAsIntegersInAnyBaseAndNamesKeepTheirBlanks) {
  read("0x10 010 my layout.txt  \n");
  ASSERT_EQ(timeline.layoutCount, 1);
  EXPECT_STREQ(timeline.layouts[0].name, "my layout.txt  ");
  EXPECT_EQ(timeline.layouts[0].segments->end, 16);
  EXPECT_EQ(timeline.layouts[0].segments->timeShift, 8);
}

TEST_F(TimelineFileTest, LongCommentsAreSkippedWhole) {
  read("# " + std::string(3000, 'x') + " 200 0 b.txt\n100 0 a.txt\n");
  ASSERT_EQ(timeline.layoutCount, 1);
  EXPECT_STREQ(timeline.layouts[0].name, "a.txt");
}

TEST_F(TimelineFileTest, MalformedLinesAreFatal) {
  struct Case {
    std::string text;
    const char* message;
  };
  // A line longer than 1023 characters is refused whole, even when the
  // piece past the 1023rd character would read as a line of its own.
  const std::string overlong = "100 0 " + std::string(1017, 'a') + "200 0 b.txt\n";
  // The line after the message names the file's line and what is wrong.
#define FORM "a line reads END-FRAME TIME-SHIFT LAYOUT-FILE (or <END>); # starts a comment"
  const Case cases[] = {
      {overlong, "Format error !\nbad.mx, line 1: a line longer than 1022 characters"},
      {"\n", "Format error !\nbad.mx, line 1: a blank line (a comment line starts with #)"},
      {"# fine\n   \n", "Format error !\nbad.mx, line 2: a blank line (a comment line starts with #)"},
      {"abc 0 a.txt\n", "Format error !\nbad.mx, line 1: " FORM},
      {"100\n", "Format error !\nbad.mx, line 1: " FORM},
      {"100 0\n", "Format error !\nbad.mx, line 1: " FORM},
      {"100 x a.txt\n", "Format error !\nbad.mx, line 1: " FORM},
      {"0 0 a.txt\n", "Logic error !\nbad.mx, line 1: end frames must grow from line to line: 0 after 0"},
      {"100 0 a.txt\n100 0 b.txt\n", "Logic error !\nbad.mx, line 2: end frames must grow from line to line: 100 after 100"},
      {"100 0 a.txt\n50 0 b.txt\n", "Logic error !\nbad.mx, line 2: end frames must grow from line to line: 50 after 100"},
  };
#undef FORM
  FatalTrap trap;
  for (const Case& c : cases) {
    Timeline t;
    writeWholeFile("bad.mx", c.text);
    try {
      readTimeline("bad.mx", &t, nullptr, nullptr);
      ADD_FAILURE() << c.text.substr(0, 40);
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, c.message) << c.text.substr(0, 40);
    }
  }
  try {
    Timeline t;
    readTimeline("timeline.mx", &t, nullptr, nullptr);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "Cannot open timeline.mx !");
  }
}

TEST_F(TimelineFileTest, NoSegmentAtFrameZeroIsFatal) {
  read("100 0 a.txt\n");
  timeline.layouts[0].segments->begin = 10;  // a hole at the start
  FatalTrap trap;
  float frameTime = 5.0f;
  int layout, offset;
  try {
    findSegment(timeline, &frameTime, &layout, &offset);
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "No scenes for this framesegment found !");
  }
}

TEST_F(TimelineFileTest, FreeingReleasesEverything) {
  const int baseline = memoryWasted();
  read("100 0 a.txt\n200 0 b.txt\n300 0 A.TXT\n");
  freeTimeline(&timeline);
  EXPECT_EQ(memoryWasted(), baseline);
}

}  // namespace
