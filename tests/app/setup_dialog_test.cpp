// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/setup_dialog.h"

#include "platform/platform.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace setup_dialog;

// The controls as a dialog would hold them, without any window.
class FakeControls : public platform::DialogControls {
 public:
  // An id that was never set reads as unchecked. The count check has to come first because at()
  // throws for a missing key.
  bool isChecked(int id) const override { return checked.count(id) != 0 && checked.at(id); }
  void setChecked(int id, bool value) override { checked[id] = value; }
  // Text that nobody has set reads as empty, which is how the desktop test sees that Init left a
  // label alone.
  std::string text(int id) const override { return texts.count(id) != 0 ? texts.at(id) : ""; }
  void setText(int id, const std::string& value) override { texts[id] = value; }
  void endDialog(int value) override { result = value; }

  // A click on an automatic radio button clears its group's others.
  void clickRadio(int id, std::initializer_list<int> group) {
    // Only the clicked id ends up true, and only if it is in the group itself. The dialog hears
    // nothing of the click, so a test sends the command separately.
    for (int other : group) checked[other] = other == id;
  }

  std::map<int, bool> checked;
  std::map<int, std::string> texts;
  // Stays -1 until endDialog is called, so a test can tell an open dialog from one that has ended.
  int result = -1;
};

// Each test starts after Init has run on settings that hold values unlike the defaults. The dialog
// is then driven only through procedure(), with the fake controls standing in for a window.
class SetupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = Settings{};
    settings.videoWidth = 1;  // proves the dialog writes every setting
    settings.colorBits = 1;
    settings.depthBits = 1;
    settings.shadowMapSize = 1;
    // 7 is neither 0 nor 1, so a flag that the dialog fails to write shows up whichever value a
    // test expects.
    settings.forceVideoMode = 7;
    settings.renormalizeNormals = 7;
    settings.brightness = 0.3f;
    procedure(controls, platform::DialogEvent::Init, 0, &settings);
  }
  // Commands get the same settings object as Init, so a test can look at it after each command and
  // not only after OK.
  void command(int id) { procedure(controls, platform::DialogEvent::Command, id, &settings); }
  // Setting the text of the fake control notifies nobody, so the command that tells the dialog of
  // the edit has to follow it.
  void typeBrightness(const std::string& text) {
    controls.setText(kBrightness, text);
    command(kBrightness);
  }

  FakeControls controls;
  Settings settings;
};

TEST_F(SetupDialogTest, OkWithoutTouchingAnythingGivesTheDefaults) {
  command(kOk);
  EXPECT_EQ(controls.result, kOk);
  EXPECT_EQ(settings.setupAccepted, 1);
  EXPECT_EQ(settings.videoWidth, 1024);
  EXPECT_EQ(settings.videoHeight, 768);
  EXPECT_EQ(settings.colorBits, 32);
  EXPECT_EQ(settings.depthBits, 24);
  EXPECT_EQ(settings.shadowMapSize, 512);
  EXPECT_EQ(settings.shadowMaps16Bit, 0);
  EXPECT_EQ(settings.renormalizeNormals, 1);
  EXPECT_EQ(settings.backfaceCull, 0);
  EXPECT_EQ(settings.useS3TC, 0);
  EXPECT_EQ(settings.forceVideoMode, 1);
  EXPECT_FLOAT_EQ(settings.brightness, 1.0f);
  // The box holds a percentage while the setting holds a fraction: 100 in the box is 1.0 in the
  // settings.
  EXPECT_EQ(controls.text(kBrightness), "100");
}

TEST_F(SetupDialogTest, CancelEndsWithoutAcceptance) {
  command(kCancel);
  EXPECT_EQ(controls.result, kCancel);
  EXPECT_EQ(settings.setupAccepted, 0);
}

TEST_F(SetupDialogTest, OtherCommandsReadTheControlsAndKeepTheDialogOpen) {
  controls.clickRadio(kMode640, {kMode320, kMode640, kMode800, kMode1024});
  command(kMode640);
  controls.clickRadio(kBpp16, {kBpp32, kBpp16});
  command(kBpp16);
  // No command follows the depth and shadow clicks or the check boxes. The one kUseS3TC command
  // below must pick them all up, which shows that a command reads every control and not just its
  // own.
  controls.clickRadio(kDepth16, {kDepth16, kDepth24});
  controls.clickRadio(kShadow128, {kShadow64, kShadow128, kShadow256, kShadow512});
  // kDoNotForceMode is the inverse of its setting: checked must give forceVideoMode 0.
  for (int box : {kDoNotForceMode, kShadow16Bit, kBackfaceCull, kUseS3TC}) controls.setChecked(box, true);
  // Renormalizing is on by default, so only clearing it shows that the control is read.
  controls.setChecked(kRenormalize, false);
  command(kUseS3TC);
  EXPECT_EQ(controls.result, -1);
  EXPECT_EQ(settings.videoWidth, 640);
  EXPECT_EQ(settings.videoHeight, 480);
  EXPECT_EQ(settings.colorBits, 16);
  EXPECT_EQ(settings.depthBits, 16);
  EXPECT_EQ(settings.shadowMapSize, 128);
  EXPECT_EQ(settings.forceVideoMode, 0);
  EXPECT_EQ(settings.shadowMaps16Bit, 1);
  EXPECT_EQ(settings.backfaceCull, 1);
  EXPECT_EQ(settings.useS3TC, 1);
  EXPECT_EQ(settings.renormalizeNormals, 0);
}

// After the four modes, full screen at the desktop's own size: its label
// names the size when there is a display to ask, and choosing it takes that
// size without a mode switch; any of the four afterwards drops it again.
TEST_F(SetupDialogTest, DesktopEntryTakesTheDisplaysOwnSize) {
  EXPECT_FALSE(controls.isChecked(kModeDesktop)) << "the default stays 1024x768";
  EXPECT_EQ(controls.text(kModeDesktop), "") << "no display: the template's label";
  // Stops the test on failure, since everything after it needs a display to measure.
  ASSERT_TRUE(platform::initVideo(true));
  const platform::Rect desktop = platform::desktopRect();
  // The Init in SetUp ran before there was a display. The label is written during Init, so it
  // takes a second one to name the size.
  procedure(controls, platform::DialogEvent::Init, 0, &settings);
  // The rectangle holds edges, not a size: left 100 and right 1124 would give a width of 1024.
  const int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  EXPECT_EQ(controls.text(kModeDesktop), "Desktop\n(" + std::to_string(width) + "x" + std::to_string(height) + ")");
  const std::initializer_list<int> modes = {kMode320, kMode640, kMode800, kMode1024, kModeDesktop};
  controls.clickRadio(kModeDesktop, modes);
  command(kModeDesktop);
  EXPECT_EQ(settings.videoWidth, width);
  EXPECT_EQ(settings.videoHeight, height);
  EXPECT_EQ(settings.desktopSize, 1);
  EXPECT_EQ(settings.forceVideoMode, 1);
  // Both the size and the desktopSize flag must change here; a flag left at 1 would contradict the
  // chosen 800.
  controls.clickRadio(kMode800, modes);
  command(kOk);
  EXPECT_EQ(settings.videoWidth, 800);
  EXPECT_EQ(settings.desktopSize, 0);
  platform::shutdownVideo();
}

struct BrightnessCase {
  const char* before;  // accepted first
  const char* typed;
  const char* boxAfter;
  float brightness;
};

// Joins the fixture, and so its SetUp, with the parameter interface that TEST_P needs.
class SetupDialogBrightnessTest : public SetupDialogTest, public ::testing::WithParamInterface<BrightnessCase> {};

// The first edit sets the value to fall back on and the second is the one under test. With 40 and
// then 150, the box must return to 40 and the brightness stay at 0.4, not go to the limit of 100.
TEST_P(SetupDialogBrightnessTest, BoxNeverKeepsAnEmptyOrOutOfRangeValue) {
  const BrightnessCase c = GetParam();
  typeBrightness(c.before);
  typeBrightness(c.typed);
  EXPECT_EQ(controls.text(kBrightness), c.boxAfter);
  EXPECT_NEAR(settings.brightness, c.brightness, 1e-6);
}

// Both ends of the range, 0 and 100, are accepted; 101, 150, an empty box and 12abc bring the
// earlier value back. 29 and 57 matter because 0.29 and 0.57 have no exact binary form: turning
// the fraction back into a percentage by cutting off decimals could give 28 or 56.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupDialogBrightnessTest,
    ::testing::Values(BrightnessCase{"100", "150", "100", 1.0f}, BrightnessCase{"100", "", "100", 1.0f},
                      BrightnessCase{"40", "150", "40", 0.4f}, BrightnessCase{"29", "", "29", 0.29f},
                      BrightnessCase{"57", "101", "57", 0.57f}, BrightnessCase{"100", "0", "0", 0.0f},
                      BrightnessCase{"100", "100", "100", 1.0f}, BrightnessCase{"100", "55", "55", 0.55f},
                      BrightnessCase{"100", "12abc", "100", 1.0f}));

TEST(SetupDialogTemplateTest, NamesCaptionAndEveryControlOfTheDialog) {
  const platform::DialogTemplate& t = dialogTemplate();
  EXPECT_STREQ(t.name, "DIALOG_1");
  EXPECT_STREQ(t.caption, "Vexmont - setup");
  EXPECT_EQ(t.width, 202);
  EXPECT_EQ(t.height, 213);
  std::map<int, std::string> texts;
  for (int i = 0; i < t.controlCount; ++i) texts[t.controls[i].id] = t.controls[i].text;
  // Counts distinct ids, since controls that share one would fall together in the map. It has to
  // come before the lookups below, because operator[] adds an entry for an id it does not find.
  EXPECT_EQ(texts.size(), 27u);
  EXPECT_EQ(texts[kDoNotForceMode], "Do not force video mode");
  EXPECT_EQ(texts[kShadow16Bit], "16bit ShadowMapps");
  EXPECT_EQ(texts[205], "Brightness [0 - 100]");
}

}  // namespace
