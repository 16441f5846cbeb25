// SPDX-License-Identifier: GPL-2.0-or-later
// The music disk end to end: a show playing past the start of the
// interactive layer, driven only the way a viewer drives it, through window
// messages that the main loop hands to the window procedure: arrow keys, the
// panel button, a tune button, the exit button. In-process on the offscreen
// context, one timeline frame per rendered frame, with the null sound output
// mixing in real time on its own thread.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "app/window_procedure.h"
#include "audio/music_player.h"
#include "audio/xm_writer.h"
#include "core/alloc_tracker.h"
#include "core/settings.h"
#include "gfx/picture.h"
#include "platform/platform.h"
#include "show/demo.h"
#include "support/demo_folder.h"
#include "support/gl_test_context.h"
#include "support/picture_files.h"
#include "support/test_support.h"
#include "ui/overlay_state.h"

namespace {

// 512 pixels square: the tune buttons' 512ths are whole pixels.
constexpr int kScreen = 512;
// A few frames before the interactive layer, so that the first ones show
// the bottom edge without bars.
constexpr float kStartFrame = kInteractiveFrom - 5.0f;
constexpr int kPanelButtonX = 490, kPanelButtonY = 5;
constexpr int kExitX = 505, kExitY = 5;
// Tune 9's button (x 78, y 225, 163 by 34 in 512ths); tune 9 is the short one.
constexpr int kShortTune = 9;
constexpr int kShortTuneX = 78 + 163 / 2, kShortTuneY = 225 + 34 / 2;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};
constexpr Rgb kClearBlue{0, 0, 255};  // the scene's background

// The playlist: tune 0 silent, tune 9 about one second long, every other
// tune a steady square wave of about two minutes.
void writeTunes() {
  XmTune loud;
  loud.rows = 64;
  loud.orders = 100;
  XmTune silent = loud;
  silent.amplitude = 0;
  XmTune brief;
  brief.orders = 3;
  for (int i = 0; i < kTuneCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "msx/TUNE%02d.XM", i);
    writeWholeFile(name, writeXm(i == 0 ? silent : i == kShortTune ? brief : loud));
  }
}

// One rendered frame as it stood before the swap, top row first.
class FramePicture {
 public:
  explicit FramePicture(const std::string& path) {
    bool hasAlpha = false;
    ok_ = readPng(path.c_str(), &picture_, &hasAlpha) == 1;
  }
  ~FramePicture() { freePicture(&picture_); }
  bool ok() const { return ok_ && picture_.width == kScreen && picture_.height == kScreen; }
  Rgb at(int x, int y) const {
    const auto* p = static_cast<const unsigned char*>(picture_.pixels) + (static_cast<size_t>(y) * kScreen + x) * 4;
    return Rgb{p[0], p[1], p[2]};
  }
  // Columns whose bottom pixel is not the background, and the tallest run of
  // such pixels up from the bottom edge.
  int barColumns() const {
    int columns = 0;
    for (int x = 0; x < kScreen; ++x) columns += at(x, kScreen - 1) == kClearBlue ? 0 : 1;
    return columns;
  }
  int tallestBar() const {
    int tallest = 0;
    for (int x = 0; x < kScreen; ++x) {
      int h = 0;
      while (h < kScreen && !(at(x, kScreen - 1 - h) == kClearBlue)) ++h;
      tallest = h > tallest ? h : tallest;
    }
    return tallest;
  }

 private:
  Picture picture_;
  bool ok_ = false;
};

class MusicDiskTest : public ::testing::Test {
 protected:
  ProcessStateGuard state;  // made first, so it puts the process back last
  MusicDiskTest() {
    demo::writeShowBasics();
    writeTunes();
    writePng("DATA/black2.png", 4, 4, 3, std::vector<uint8_t>(4 * 4 * 3, 0));  // the closing fade's black
    demo::writeScene("scene.3ds");
    demo::writeFile("main.txt", demo::engine("scene.3ds", "0 0 1", 100000));
    demo::writeFile("layout.txt", demo::block({{"MainLayer", "main.txt"}}));
    demo::writeFile("timeline.mx", "# one layout, long enough for the whole visit\n100000 0 layout.txt\n");
    g_run = RunOptions{};
    g_run.fixedStep = true;
    g_run.startFrame = kStartFrame;
    setMusicSilent(true);
    playbackFinished = 0;
    g_input = InputState{};
    overlayResetState();
    resetWindowDrag();
    platform::registerWindowProcedure(windowProcedure);
  }
  ~MusicDiskTest() override {
    if (started) demoShutdown();  // a failed assertion left the show running
    platform::registerWindowProcedure(nullptr);
  }

  static void post(uint32_t code, int key = 0, int keyState = 0, int x = 0, int y = 0) {
    platform::Message m;
    m.code = code;
    m.key = key;
    m.keyState = keyState;
    m.x = x;
    m.y = y;
    platform::postMessage(m);
  }

  // A fresh start of the show at `frame`: no input held, the overlay as at
  // program start. Several starts may follow each other in one test.
  void startShow(float frame) {
    g_run.startFrame = frame;
    g_input = InputState{};
    overlayResetState();
    demoInit();
    started = true;
  }
  void stopShow() {
    demoShutdown();
    started = false;
  }

  // Main-loop turns until one frame is rendered (every queued message is
  // handled first) or the loop ends.
  LoopTurn frame() {
    LoopTurn turn;
    do turn = mainLoopTurn(demoFrame, &frames);
    while (turn == LoopTurn::Message);
    return turn;
  }
  // The same, with a picture of the frame taken before its swap.
  LoopTurn frameWithShot(const std::string& path) {
    g_run.shotCount = 1;
    g_run.shots[0] = Shot{};
    std::snprintf(g_run.shots[0].file, sizeof g_run.shots[0].file, "%s", path.c_str());
    const LoopTurn turn = frame();
    g_run.shotCount = 0;
    return turn;
  }

  // A key held for one frame; the release is handled at the next frame.
  void press(int key) {
    post(platform::kMsgKeyDown, key);
    frame();
    post(platform::kMsgKeyUp, key);
  }
  // A key tapped between two frames: press and release arrive in one batch.
  LoopTurn tap(int key) {
    post(platform::kMsgKeyDown, key);
    post(platform::kMsgKeyUp, key);
    return frame();
  }
  void moveTo(int x, int y) { post(platform::kMsgMouseMove, 0, 0, x, y); }
  // A short click (a touchpad tap): down and up before the next frame.
  void tapAt(int x, int y) {
    moveTo(x, y);
    post(platform::kMsgLButtonDown, 0, platform::kMkLButton, x, y);
    post(platform::kMsgLButtonUp, 0, 0, x, y);
    frame();
  }
  // A left click held for one frame: the overlay reads the button state the
  // down message left, and the release clears it at the next frame.
  void clickAt(int x, int y) {
    moveTo(x, y);
    post(platform::kMsgLButtonDown, 0, platform::kMkLButton, x, y);
    frame();
    post(platform::kMsgLButtonUp, 0, 0, x, y);
  }

  // Frames, a few milliseconds of wall time apart, until `done` holds or
  // `seconds` have passed; true when it held.
  template <class Done>
  bool framesUntil(Done done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  ScratchDir dir;
  GlTestContext gl{kScreen, kScreen};
  int frames = 0;
  bool started = false;
};

TEST_F(MusicDiskTest, ViewerSwitchesTunesThroughKeysAndPanelWatchesTheBarsAndLeaves) {
  const int memoryBefore = memoryWasted();
  demoInit();
  started = true;
  EXPECT_GT(memoryWasted(), memoryBefore) << "the show lives in tracked memory";
  EXPECT_EQ(musicCurrentTune(), 0);
  const OverlayState& overlay = overlayState();

  // Before the interactive layer: the scene alone, its background reaching
  // the bottom edge.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(frame(), LoopTurn::Frame);
  ASSERT_EQ(frameWithShot("before.png"), LoopTurn::Frame);
  EXPECT_EQ(demoFrameTime(), kInteractiveFrom - 1.0f);
  {
    FramePicture before("before.png");
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.barColumns(), 0);
  }

  // The interactive layer with the silent tune 0 mixing: the bars lie flat.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(frameWithShot("silent.png"), LoopTurn::Frame);
  EXPECT_EQ(demoFrameTime(), kInteractiveFrom);
  {
    FramePicture silent("silent.png");
    ASSERT_TRUE(silent.ok());
    EXPECT_EQ(silent.barColumns(), 0);
  }

  // Right, Right, Left: tunes 1, 2 and back to 1, once per press.
  press(platform::kVkRight);
  EXPECT_EQ(musicCurrentTune(), 1);
  press(platform::kVkRight);
  EXPECT_EQ(musicCurrentTune(), 2);
  press(platform::kVkLeft);
  EXPECT_EQ(musicCurrentTune(), 1);
  frame();  // the release
  EXPECT_EQ(g_input.lastKey, 0);
  EXPECT_EQ(musicCurrentTune(), 1);

  // Tune 1 is loud: once it mixes, the bars rise off the bottom edge. The
  // bars show the block mixed last at the position audible now, so a frame
  // can fall between blocks; frames follow each other until one shows them.
  int columns = 0, tallest = 0;
  const bool rose = framesUntil(
      [&] {
        if (frameWithShot(VEXMONT_TEST_OUTPUT_DIR "/music-disk-bars.png") != LoopTurn::Frame) return false;
        FramePicture bars(VEXMONT_TEST_OUTPUT_DIR "/music-disk-bars.png");
        if (!bars.ok()) return false;
        columns = bars.barColumns();
        tallest = bars.tallestBar();
        return columns >= 32 && tallest >= 16;
      },
      3.0);
  EXPECT_TRUE(rose) << columns << " bar columns, the tallest " << tallest << " pixels";

  // The panel button slides the panel in over a hundred frames.
  clickAt(kPanelButtonX, kPanelButtonY);
  const float toggled = demoFrameTime();
  EXPECT_EQ(overlay.panelTarget, 1);
  EXPECT_EQ(overlay.panelToggleTime, toggled);
  moveTo(300, 480);  // beside every button
  while (demoFrameTime() < toggled + kPanelSlideFrames) ASSERT_EQ(frame(), LoopTurn::Frame);
  EXPECT_EQ(overlay.panelShown, 0);
  frame();
  EXPECT_EQ(overlay.panelShown, 1);
  EXPECT_EQ(overlay.hoveredButton, -1);

  // A click on tune 9's button plays tune 9; it is short, and when it has
  // played to its end the playlist goes on with tune 10 by itself.
  clickAt(kShortTuneX, kShortTuneY);
  EXPECT_EQ(overlay.hoveredButton, kShortTune);
  EXPECT_EQ(musicCurrentTune(), kShortTune);
  EXPECT_TRUE(framesUntil(
      [&] {
        frame();
        return musicCurrentTune() != kShortTune;
      },
      5.0));
  EXPECT_EQ(musicCurrentTune(), kShortTune + 1);
  EXPECT_NE(readWholeFile("program.log").find("\n PROGRAM: -- Finished 9 beg 10 "), std::string::npos);

  // The exit button starts the closing sequence; from then on the keys do
  // nothing, and 370 frames later playbackFinished ends the loop.
  clickAt(kExitX, kExitY);
  const float exited = demoFrameTime();
  const int framesAtExit = frames;
  EXPECT_EQ(overlay.exitRequested, 1);
  EXPECT_EQ(overlay.endingStarted, 1);
  EXPECT_EQ(overlay.endStartTime, exited);
  press(platform::kVkRight);
  EXPECT_EQ(musicCurrentTune(), kShortTune + 1);
  EXPECT_EQ(g_input.lastKey, platform::kVkRight);
  LoopTurn turn = LoopTurn::Frame;
  while (frames - framesAtExit < 1000) {
    const bool last = demoFrameTime() + 1.0f >= exited + kClosingFrames;
    turn = last ? frameWithShot("last.png") : frame();
    if (turn == LoopTurn::Quit) break;
    ASSERT_EQ(playbackFinished, 0) << demoFrameTime();
  }
  EXPECT_EQ(turn, LoopTurn::Quit);
  EXPECT_EQ(playbackFinished, 1);
  EXPECT_EQ(frames - framesAtExit, static_cast<int>(kClosingFrames));
  EXPECT_EQ(demoFrameTime(), exited + kClosingFrames);
  {
    FramePicture last("last.png");
    ASSERT_TRUE(last.ok());
    for (const Rgb& pixel : {last.at(kScreen / 2, kScreen / 2), last.at(10, kScreen - 1), last.at(kScreen - 1, 0)})
      EXPECT_EQ(pixel, (Rgb{0, 0, 0})) << "the closing sequence ends on black";
  }

  // The normal shutdown gives back everything the show took.
  demoShutdown();
  started = false;
  uint16_t levels[4] = {};
  EXPECT_EQ(musicReadLevels(levels, 4), 0) << "the player is stopped";
  EXPECT_EQ(memoryWasted(), memoryBefore);
  EXPECT_EQ(readWholeFile("program.log").find("glError"), std::string::npos);
}

// What the overlay shows over a scene must not depend on how the scene was
// drawn: the shadow pass once left unit 0 replacing alpha with the stored
// depth, and every faded overlay picture after it came out opaque (the
// loader popped instead of cross-fading, the panel's shade hid the show).
TEST_F(MusicDiskTest, OverlayBlendsTheSameOverShadowedAndPlainScenes) {
  struct Shots {
    std::vector<Rgb> crossFade, shade;
  };
  const std::vector<std::pair<int, int>> points = {{20, 100}, {20, 400}, {480, 300}};
  auto watch = [&](const std::string& engineExtra) {
    demo::writeFile("main.txt", demo::engine("scene.3ds", "0 0 1", 100000, engineExtra));
    Shots shots;
    startShow(520.0f);  // the loader half faded into the logo at 525
    while (demoRunTime() < 524.0f) frame();
    frameWithShot("fade.png");
    FramePicture fade("fade.png");
    for (const auto& [x, y] : points) shots.crossFade.push_back(fade.at(x, y));
    stopShow();

    startShow(kInteractiveFrom);
    frame();
    clickAt(kPanelButtonX, kPanelButtonY);
    moveTo(300, 480);
    const float toggled = demoRunTime();
    while (demoRunTime() < toggled + kPanelSlideFrames + 2.0f) frame();
    frameWithShot("shade.png");
    FramePicture shade("shade.png");
    for (const auto& [x, y] : points) shots.shade.push_back(shade.at(x, y));
    stopShow();
    return shots;
  };
  const Shots plain = watch("");
  const Shots shadowed = watch("\"shadowemiter\" \"<Spot01>\"\n\"shadowrender\" \"<1>\"\n");
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(shadowed.crossFade[i].r, plain.crossFade[i].r, 3);
    EXPECT_NEAR(shadowed.crossFade[i].g, plain.crossFade[i].g, 3);
    EXPECT_NEAR(shadowed.crossFade[i].b, plain.crossFade[i].b, 3);
    EXPECT_GT(plain.crossFade[i].b, 60) << "the scene's blue shows through the half-faded loader";
    EXPECT_NEAR(shadowed.shade[i].r, plain.shade[i].r, 3);
    EXPECT_NEAR(shadowed.shade[i].g, plain.shade[i].g, 3);
    EXPECT_NEAR(shadowed.shade[i].b, plain.shade[i].b, 3);
    EXPECT_GT(plain.shade[i].b, 60) << "the scene's blue shows through the shade";
  }
}

// Presses and releases that arrive together between two frames act as a
// press held over the frame would: the arrows switch tunes once each, the
// panel button, a tune button and the exit button answer short clicks, and
// Space starts the closing sequence. A press made before the interactive
// layer does not wait for it.
TEST_F(MusicDiskTest, TapsBetweenTwoFramesCountOnce) {
  startShow(kInteractiveFrom - 3.0f);
  const OverlayState& overlay = overlayState();
  tapAt(kPanelButtonX, kPanelButtonY);  // before the interactive layer: dropped
  tap(platform::kVkRight);
  while (demoRunTime() < kInteractiveFrom) frame();
  EXPECT_EQ(overlay.panelTarget, 0);
  EXPECT_EQ(musicCurrentTune(), 0);

  tap(platform::kVkRight);
  EXPECT_EQ(musicCurrentTune(), 1);
  tap(platform::kVkRight);
  EXPECT_EQ(musicCurrentTune(), 2);
  tap(platform::kVkLeft);
  EXPECT_EQ(musicCurrentTune(), 1);
  frame();
  EXPECT_EQ(musicCurrentTune(), 1) << "a tap acts once";

  tapAt(kPanelButtonX, kPanelButtonY);
  EXPECT_EQ(overlay.panelTarget, 1);
  const float toggled = overlay.panelToggleTime;
  moveTo(300, 480);
  while (demoRunTime() <= toggled + kPanelSlideFrames) ASSERT_EQ(frame(), LoopTurn::Frame);
  ASSERT_EQ(overlay.panelShown, 1);
  tapAt(kShortTuneX, kShortTuneY);
  EXPECT_EQ(musicCurrentTune(), kShortTune);
  tapAt(kExitX, kExitY);
  EXPECT_EQ(overlay.exitRequested, 1);
  EXPECT_EQ(overlay.endingStarted, 1);
  stopShow();

  startShow(kInteractiveFrom);
  frame();
  tap(platform::kVkSpace);
  EXPECT_EQ(overlayState().endingStarted, 1);
  stopShow();

  // Escape ends the run from the message itself, tapped or held.
  startShow(kInteractiveFrom);
  frame();
  EXPECT_EQ(tap(platform::kVkEscape), LoopTurn::Quit);
  stopShow();
}

// A show without an end line loops to frame 0. The overlay goes by the show
// time since the start, so after the loop the loader does not come back,
// the panel stays available, and a closing sequence asked for just before
// the loop point still ends the run 370 frames later.
TEST_F(MusicDiskTest, TheLoopPointKeepsThePanelAndEndsAClosingSequenceOnTime) {
  constexpr int kLoopAt = 1800;
  demo::writeFile("timeline.mx", "# loops at 1800\n1800 0 layout.txt\n");
  startShow(kLoopAt - 20.0f);
  while (demoFrameTime() >= 100.0f) ASSERT_EQ(frame(), LoopTurn::Frame);  // past the loop point
  ASSERT_EQ(frameWithShot(VEXMONT_TEST_OUTPUT_DIR "/looped.png"), LoopTurn::Frame);
  EXPECT_LT(demoFrameTime(), 10.0f);
  EXPECT_GT(demoRunTime(), static_cast<float>(kLoopAt));
  {
    FramePicture looped(VEXMONT_TEST_OUTPUT_DIR "/looped.png");
    ASSERT_TRUE(looped.ok());
    EXPECT_EQ(looped.at(20, 300), kClearBlue) << "no loader over the show after the loop";
  }
  clickAt(kPanelButtonX, kPanelButtonY);
  EXPECT_EQ(overlayState().panelTarget, 1) << "the panel answers after the loop";
  stopShow();

  // Space a few frames before the loop point: the closing sequence runs
  // across it and ends the loop after exactly 370 frames.
  startShow(kLoopAt - 10.0f);
  frame();
  press(platform::kVkSpace);
  const int framesAtRequest = frames;
  ASSERT_EQ(overlayState().endingStarted, 1);
  LoopTurn turn = LoopTurn::Frame;
  while (turn != LoopTurn::Quit && frames - framesAtRequest < 1000) {
    turn = frame();
  }
  EXPECT_EQ(turn, LoopTurn::Quit);
  EXPECT_EQ(frames - framesAtRequest, static_cast<int>(kClosingFrames));
  EXPECT_LT(demoFrameTime(), 400.0f) << "the timeline looped on the way";
}

}  // namespace
