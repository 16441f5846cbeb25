// SPDX-License-Identifier: GPL-2.0-or-later
// Layout files: the number of texture layers, the alpha lines and their
// rules, and what is never read.
#include "show/layout.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

using demo::block;
using Keys = std::vector<std::pair<std::string, std::string>>;

// Time is first wrapped by the loop length, here 200, and then compared with the line's frames:
// the begin value holds before the ramp, the end value after it, and between them the value moves
// linearly.
TEST(AlphaLineValue, RampsBetweenItsFramesInWrappedLayerTime) {
  // The fields run flag, begin value, begin frame, end value, end frame: this line rises from 0 at
  // frame 0 to 1 at frame 100.
  const AlphaLine ramp{1, 0, 0, 1, 100};
  struct Case {
    float t, expected;
  } cases[] = {{0, 0}, {50, 0.5f}, {100, 1}, {150, 1}, {225, 0.25f}, {-50, 0}, {399.9f, 1}};
  // Time 225 wraps to 25 and gives 0.25; 399.9 wraps to 199.9, past the ramp, and gives 1. Time
  // -50 gives the value before the ramp; wrapped up to 150 it would give 1.
  for (const Case& c : cases) EXPECT_NEAR(alphaLineValue(ramp, c.t, 200), c.expected, 1e-5f) << c.t;
  const AlphaLine down{1, 0.8f, 20, 0.2f, 80};
  EXPECT_NEAR(alphaLineValue(down, 10, 200), 0.8f, 1e-6f);
  // Halfway: (50 - 20) / (80 - 20) = 0.5, and 0.8 + 0.5 * (0.2 - 0.8) = 0.5.
  EXPECT_NEAR(alphaLineValue(down, 50, 200), 0.5f, 1e-6f);
  EXPECT_NEAR(alphaLineValue(down, 90, 200), 0.2f, 1e-6f);
  const AlphaLine step{1, 0.3f, 40, 0.9f, 40};  // an empty ramp
  EXPECT_NEAR(alphaLineValue(step, 39, 200), 0.3f, 1e-6f);
  // At exactly the shared frame the result is neither the 0.3 before it nor the 0.9 after it.
  EXPECT_EQ(alphaLineValue(step, 40, 200), 0.0f);  // 0 / 0 counts as 0
  EXPECT_NEAR(alphaLineValue(step, 41, 200), 0.9f, 1e-6f);
}

class LayoutTest : public ::testing::Test {
 protected:
  LayoutTest() {
    demo::writeScene("scene.3ds");
    demo::writeFile("main.txt", demo::engine("scene.3ds", "0 0 0"));
    demo::writeFile("tex.txt", demo::engine("scene.3ds", "1 0 0", 200));
  }
  // The body runs before the members are destroyed, so the layout is given back while the GL
  // context still exists.
  ~LayoutTest() override { unload(); }

  // The layout returned belongs to the fixture and lasts only until the next load or unload. The
  // text in `after` goes behind the first block.
  Layout* load(const Keys& keys, const std::string& after = "") {
    unload();
    demo::writeFile("layout.txt", block(keys) + after);
    // Set before loading starts, so that a layout whose loading throws FatalExit is still found
    // and given back by the next unload().
    layout_ = TRACKED_NEW(Layout);
    loadLayout("layout.txt", layout_);
    return layout_;
  }

  // Gives the message of the fatal error these keys lead to, or an empty string if the layout
  // loads.
  std::string fatalOf(const Keys& keys) {
    FatalTrap trap;
    try {
      load(keys);
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  }

  void unload() {
    if (layout_ == nullptr) return;
    // The layout's contents go first, then the structure itself; the null pointer afterwards keeps
    // a later call from releasing it again.
    unloadLayout(layout_);
    trackedDelete(layout_);
    layout_ = nullptr;
  }

  // Keys for `count` texture layers, each onto the material "Screen".
  static Keys layers(const std::string& count, int written) {
    // The announced count is separate from the number of layers written, so a file can hold keys
    // for more layers than it announces.
    Keys keys = {{"MainLayer", "main.txt"}, {"NumOfLayers", count}};
    for (int k = 0; k < written; ++k) {
      keys.emplace_back("Layer" + std::to_string(k), "tex.txt");
      keys.emplace_back("Material" + std::to_string(k), "Screen");
    }
    return keys;
  }

  ScratchDir dir;
  GlTestContext gl;
  Layout* layout_ = nullptr;
};

// Rounding comes before the limit: 15.4 becomes 15 and is accepted, 15.5 becomes 16 and is fatal.
// A negative count gives 0.
TEST_F(LayoutTest, NumberOfTextureLayersIsRoundedAndAtMostFifteen) {
  struct Case {
    const char* count;
    int expected;
  } cases[] = {{"0", 0}, {"0.4", 0}, {"-3", 0}, {"0.5", 1}, {"2", 2}, {"15.4", 15}};
  for (const Case& c : cases) {
    // Keys for sixteen layers are present in each case, so the count alone decides how many are
    // loaded.
    const Layout* l = load(layers(c.count, 16));
    EXPECT_EQ(l->textureLayerCount, c.expected) << c.count;
    EXPECT_NE(l->mainLayer.scene, nullptr);
    for (int k = 0; k < c.expected; ++k) {
      EXPECT_NE(l->textureLayers[k].scene, nullptr);
      EXPECT_STREQ(l->targetMaterialNames[k], "Screen");
      EXPECT_FLOAT_EQ(l->textureLayers[k].frameLoop, 200.0f);
    }
  }
  const Layout* none = load({{"MainLayer", "main.txt"}});
  EXPECT_EQ(none->textureLayerCount, 0);
  EXPECT_EQ(fatalOf(layers("15.5", 16)), "Bad value !\nlayout.txt, line 3: key \"NumOfLayers\": at most 15");
}

TEST_F(LayoutTest, AlphaLinesAreClampedAndOnlyFlagOneEnablesThem) {
  Keys keys = layers("3", 3);
  keys.insert(keys.end(), {{"Alpha_line_0", "1"},
                           {"Abeg_val_0", "3"},
                           {"Abeg_frame_0", "10"},
                           {"Aend_val_0", "-1"},
                           {"Aend_frame_0", "10"},
                           {"Alpha_line_1", "2"},  // disabled; its values are never read
                           {"Alpha_line_2", "1"},
                           {"Abeg_val_2", "0.25"},
                           {"Abeg_frame_2", "5"},
                           {"Aend_val_2", "0.75"},
                           {"Aend_frame_2", "50"}});
  const Layout* l = load(keys);
  const AlphaLine& a = l->alphaLines[0];
  EXPECT_EQ(a.Alpha_line, 1.0f);
  EXPECT_EQ(a.Abeg_val, 1.0f);
  EXPECT_EQ(a.Aend_val, 0.0f);
  EXPECT_EQ(a.Abeg_frame, a.Aend_frame);  // equal frames are accepted
  const AlphaLine& off = l->alphaLines[1];
  // The flag 2 is not kept either: all five fields stay 0. Reading the values would have been
  // fatal, as their keys are absent.
  EXPECT_EQ(off.Alpha_line + off.Abeg_val + off.Abeg_frame + off.Aend_val + off.Aend_frame, 0.0f);
  EXPECT_FLOAT_EQ(l->alphaLines[2].Aend_frame, 50.0f);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- Alpha chanel for this layer: 1.000000 0.250000 5.000000 "
                                              "0.750000 50.000000 "),
            std::string::npos);
}

TEST_F(LayoutTest, BrokenLayoutsAreFatalWithTheFirstProblemInKeyOrder) {
  // The begin frame 60 lies after the end frame 50; equal frames would pass.
  Keys reversed = layers("1", 1);
  reversed.insert(reversed.end(), {{"Alpha_line_0", "1"},
                                   {"Abeg_val_0", "0"},
                                   {"Abeg_frame_0", "60"},
                                   {"Aend_val_0", "1"},
                                   {"Aend_frame_0", "50"}});
  // Four values are missing here, and the message names the first one read, the begin value.
  Keys missingValue = layers("1", 1);
  missingValue.emplace_back("Alpha_line_0", "1");
  struct Case {
    const char* what;
    Keys keys;
    std::string message;
  } cases[] = {
      {"begin frame after end frame", reversed,
       "Bad value !\nlayout.txt, line 8: key \"Abeg_frame_0\" must not be above \"Aend_frame_0\""},
      {"an enabled line without its values", missingValue,
       " Parser::Key not found ! -- line 499 \nlayout.txt, line 1: the block has no key \"Abeg_val_0\""},
      {"a layer without its material", {{"MainLayer", "main.txt"}, {"NumOfLayers", "1"}, {"Layer0", "tex.txt"}},
       " Parser::Key not found ! -- line 895 \nlayout.txt, line 1: the block has no key \"Material0\""},
      {"no main layer", {{"NumOfLayers", "1"}},
       " Parser::Key not found ! -- line 895 \nlayout.txt, line 1: the block has no key \"MainLayer\""},
  };
  // The whole message is compared, including the line numbers, so a change in the order of the
  // keys above changes the expected text.
  for (const Case& c : cases) EXPECT_EQ(fatalOf(c.keys), c.message) << c.what;
}

TEST_F(LayoutTest, UnreadableLayoutFilesAndKeysAfterTheFirstBlock) {
  // Keys after the first block are never seen.
  const Layout* l = load({{"MainLayer", "main.txt"}}, block({{"NumOfLayers", "1"}, {"Layer0", "tex.txt"}}));
  // The second block would ask for one layer, and for a Material0 it does not have.
  EXPECT_EQ(l->textureLayerCount, 0);
  unload();

  FatalTrap trap;
  Layout* scratch = TRACKED_NEW(Layout);
  // Like fatalOf, but for a file as it stands, since fatalOf always writes a block first.
  auto messageOf = [&](const char* file) -> std::string {
    try {
      loadLayout(file, scratch);
    } catch (const FatalExit& e) {
      return e.message;
    }
    return "";
  };
  demo::writeFile("empty.txt", "");
  demo::writeFile("noblock.txt", "// no block here\n");
  EXPECT_EQ(messageOf("missing.txt"), " Parser::Cannot open file ! -- line 1074 \nmissing.txt: cannot be opened");
  EXPECT_EQ(messageOf("noblock.txt"), " Parser::Cannot open file ! -- line 1074 \nnoblock.txt: the file holds no block");
  EXPECT_EQ(messageOf("empty.txt"), " Parser::File read error ! -- line 1823 \nempty.txt: empty or unreadable");
  trackedDelete(scratch);
}

}  // namespace
