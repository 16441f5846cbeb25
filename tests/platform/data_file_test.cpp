#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string resolved(const char* name) {
  char path[512];
  return platform::resolveDataPath(name, path, sizeof path) ? path : "<none>";
}

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir("Data", 0700);
    mkdir("Data/butts", 0700);
    writeWholeFile("Data/loader.jpg", "jpg");
    writeWholeFile("Data/butts/B01.GIF", "gif");
    writeWholeFile("scene.3ds", "3ds");
    writeWholeFile("Both.txt", "upper");
    writeWholeFile("both.txt", "lower");
  }
  ScratchDir dir;
};

TEST_F(DataFileTest, NamesResolveIgnoringCaseComponentByComponent) {
  struct Case {
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"Data/loader.jpg", "Data/loader.jpg"},           // exact
      {"DATA/LOADER.JPG", "Data/loader.jpg"},           // every component differs in case
      {"data\\Loader.Jpg", "Data/loader.jpg"},          // backslash separators
      {"data/butts/b01.gif", "Data/butts/B01.GIF"},     // nested
      {"./DATA//butts/B01.gif", "./Data/butts/B01.GIF"}, // dot and doubled separators
      {"SCENE.3DS", "scene.3ds"},
      {"Both.txt", "Both.txt"},  // the exact name wins over a case-blind twin
      {"both.txt", "both.txt"},
      {"BOTH.TXT", "Both.txt"},  // otherwise the smallest name, so the choice is stable
      {"Data/missing.jpg", "<none>"},
      {"Nowhere/loader.jpg", "<none>"},
      {"", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolved(c.name), c.path) << c.name;
}

TEST_F(DataFileTest, ReadingOpensTheResolvedFile) {
  FILE* f = platform::openDataFile("DATA\\LOADER.JPG", "rb");
  ASSERT_NE(f, nullptr);
  char text[4] = {};
  EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
  std::fclose(f);
  EXPECT_STREQ(text, "jpg");
  EXPECT_EQ(platform::openDataFile("DATA/NONE.JPG", "rb"), nullptr);
}

TEST_F(DataFileTest, AppendGoesToTheExistingFileAndNewFilesKeepTheirName) {
  FILE* f = platform::openDataFile("SCENE.3DS", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("+more", f);
  std::fclose(f);
  EXPECT_EQ(readWholeFile("scene.3ds"), "3ds+more");

  f = platform::openDataFile("DATA/New.TXT", "w");  // folder found, name kept as given
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct stat st;
  EXPECT_EQ(stat("Data/New.TXT", &st), 0);
  EXPECT_EQ(platform::openDataFile("NoFolder/new.txt", "w"), nullptr);
}

TEST_F(DataFileTest, TooSmallOutputBufferIsRefused) {
  char path[4];
  EXPECT_FALSE(platform::resolveDataPath("Data/loader.jpg", path, sizeof path));
}

}  // namespace
