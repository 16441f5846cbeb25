// SPDX-License-Identifier: GPL-2.0-or-later
// The generated sample show as a whole: written the same every time, loaded
// without an error, and every layout shows a picture of its own.
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "support/test_support.h"

namespace {

// Every file under `dir` with its bytes, by path relative to `dir`.
void collect(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>* files) {
  const std::string list = dir + "/.list";
  std::system(("cd '" + dir + "' && find . -type f ! -name .list | sort > .list").c_str());
  std::string names = readWholeFile(list);
  size_t at = 0;
  while (at < names.size()) {
    const size_t end = names.find('\n', at);
    const std::string name = names.substr(at, end - at);
    (*files)[prefix + name] = readWholeFile(dir + "/" + name);
    at = end == std::string::npos ? names.size() : end + 1;
  }
}

bool generate(const std::string& dir) { return std::system((std::string(DEMOGEN_BINARY) + " " + dir).c_str()) == 0; }

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

struct Picture8 {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

Picture8 readShot(const std::string& path) {
  Picture p;
  bool hasAlpha = false;
  Picture8 out;
  if (!readPng(path.c_str(), &p, &hasAlpha)) return out;
  out.width = p.width;
  out.height = p.height;
  const auto* bytes = static_cast<const unsigned char*>(p.pixels);
  out.rgba.assign(bytes, bytes + size_t(p.width) * p.height * 4);
  freePicture(&p);
  return out;
}

// Distinct colours among a sample of pixels: a blank picture has one.
int distinctColours(const Picture8& p) {
  std::map<unsigned, int> seen;
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4 * 97)
    seen[(unsigned(p.rgba[i]) << 16) | (unsigned(p.rgba[i + 1]) << 8) | p.rgba[i + 2]] = 1;
  return static_cast<int>(seen.size());
}

double meanDifference(const Picture8& a, const Picture8& b) {
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / double(a.rgba.size());
}

class SampleShowTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(SampleShowTest, GeneratorWritesTheSameBytesEveryTime) {
  ASSERT_TRUE(generate("one"));
  ASSERT_TRUE(generate("two"));
  std::map<std::string, std::string> one, two;
  collect("one", "", &one);
  collect("two", "", &two);
  EXPECT_GT(one.size(), 100u);
  ASSERT_EQ(one.size(), two.size());
  for (const auto& [name, bytes] : one) EXPECT_TRUE(bytes == two[name]) << name << " differs between runs";
}

TEST_F(SampleShowTest, ShowPassesTheCheckAndEveryLayoutShowsItsOwnPicture) {
  ASSERT_TRUE(generate("show"));
  const ProgramRun check = runVexmont({"-C", "show", "--check"});
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out.rfind("timeline.mx: 6 layouts, 7 layers, 7 scenes, ", 0), 0u) << check.out;

  // A frame inside each layout's stretch, past the panel's opening pictures
  // for the ones after them.
  const int frames[] = {850, 1500, 2800, 3500, 4400, 5300};
  std::vector<Picture8> shots;
  for (int frame : frames) {
    const std::string shot = "shot" + std::to_string(frame) + ".png";
    const ProgramRun run = runVexmont({"-C", "show", "--headless", "--mode", "320x240", "--fixed-step", "--start",
                                       std::to_string(frame), "--frames", "4", "--shot",
                                       std::to_string(frame + 3) + ":" + shot});
    ASSERT_EQ(run.status, 0) << frame << ": " << run.err;
    shots.push_back(readShot(shot));
    ASSERT_EQ(shots.back().width, 320) << frame;
    EXPECT_GT(distinctColours(shots.back()), 20) << "layout at frame " << frame << " looks blank";
  }
  for (size_t i = 0; i < shots.size(); ++i)
    for (size_t j = i + 1; j < shots.size(); ++j)
      EXPECT_GT(meanDifference(shots[i], shots[j]), 8.0) << frames[i] << " and " << frames[j] << " look alike";
  const std::string log = readWholeFile("show/program.log");
  EXPECT_EQ(log.find("glError"), std::string::npos);
  // Every run gave back every block, the textures of every material
  // included: each report at the end of a run is empty.
  auto count = [&log](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_GE(count("DEBUG: Alloc Raport: \n"), 6);
  EXPECT_EQ(count("DEBUG: Alloc Raport: \n PROGRAM: -- DEBUG: End of alloc raport."), count("DEBUG: Alloc Raport: \n"));
}

// --fixed writes what every show needs under its fixed names and nothing
// of the sample demo's own (the Blender exporter puts a scene of its own
// around these); and the same bytes as the whole demo has.
TEST_F(SampleShowTest, FixedPartsAloneAreTheWholeDemosFixedFiles) {
  ASSERT_EQ(std::system((std::string(DEMOGEN_BINARY) + " --fixed fixed").c_str()), 0);
  ASSERT_TRUE(generate("whole"));
  const char* fixedNames[] = {"DATA/LOADER.JPG", "DATA/FONT.GIF",        "flare/CANDLE.JPG", "flare/FAR1.GIF",
                              "flare/NEAR13.GIF", "DATA/butts/crest2.jpg", "DATA/panel0.png",  "DATA/ex_clicked.png",
                              "DATA/butts/10.png", "DATA/butts/cursor.png", "DATA/endcv2.jpg",  "msx/TUNE00.XM",
                              "msx/TUNE10.XM"};
  for (const char* name : fixedNames) {
    ASSERT_TRUE(exists(std::string("fixed/") + name)) << name;
    EXPECT_TRUE(readWholeFile(std::string("fixed/") + name) == readWholeFile(std::string("whole/") + name)) << name;
  }
  for (const char* name : {"timeline.mx", "scenes", "layouts", "scripts", "DATA/ROCK.JPG", "DATA/SKY0.JPG", "models"})
    EXPECT_FALSE(exists(std::string("fixed/") + name)) << name << " is not a fixed part";
}

// The generator's own options: --help says what it does; anything else that
// looks like an option is refused instead of becoming a folder's name.
TEST(DemogenTest, HelpAndUnknownOptions) {
  ScratchDir dir;
  RunSetup demogen;
  demogen.binary = DEMOGEN_BINARY;
  for (const char* help : {"--help", "-h"}) {
    const ProgramRun run = runVexmont({help}, demogen);
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_EQ(run.out.rfind("usage: demogen OUTPUT-FOLDER", 0), 0u) << help;
    EXPECT_NE(run.out.find("--fixed FOLDER"), std::string::npos) << help;
    EXPECT_EQ(run.err, "") << help;
  }
  for (const char* option : {"--hepl", "-x", "--fixed-show"}) {
    const ProgramRun run = runVexmont({option, "out"}, demogen);
    EXPECT_EQ(run.status, 2) << option;
    EXPECT_EQ(run.err, std::string("demogen: unknown option ") + option + " (see --help)\n") << option;
  }
  EXPECT_EQ(runVexmont({}, demogen).status, 2);
  EXPECT_FALSE(exists("--help") || exists("-h") || exists("--hepl") || exists("out")) << "no folder is written";
}

}  // namespace
