// SPDX-License-Identifier: GPL-2.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

std::string resolved(const char* name) {
  char path[512];
  return platform::resolveDataPath(name, path, sizeof path) ? path : "<none>";
}

// The folders the writability check was asked about; it answers "read-only".
std::vector<std::string> g_asked;
bool recordAndRefuse(const char* folder) {
  g_asked.push_back(folder);
  return false;
}

// Puts the real writability check back however the test ends.
struct WritableCheckGuard {
  explicit WritableCheckGuard(platform::FolderWritableCheck check) {
    g_asked.clear();
    platform::setFolderWritableCheck(check);
  }
  ~WritableCheckGuard() { platform::setFolderWritableCheck(nullptr); }
};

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

TEST_F(DataFileTest, WritableFoldersAreExistingFoldersThatTakeNewFiles) {
  EXPECT_TRUE(platform::folderWritable("."));
  EXPECT_TRUE(platform::folderWritable("Data/butts"));
  EXPECT_FALSE(platform::folderWritable("Nowhere"));
  EXPECT_FALSE(platform::folderWritable("scene.3ds")) << "a file is no folder";
  EXPECT_FALSE(platform::folderWritable(nullptr));
  if (geteuid() != 0) {  // permissions do not bind root
    chmod("Data", 0500);
    EXPECT_FALSE(platform::folderWritable("Data"));
    chmod("Data", 0700);
  }
}

TEST_F(DataFileTest, ADataFilesFolderIsJudgedAsTheNameResolves) {
  WritableCheckGuard guard(recordAndRefuse);
  struct Case {
    const char* name;
    bool readOnly;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"DATA/BUTTS/new.gif", true, {"Data/butts"}},  // folders found ignoring case
      {"scene.TEX", true, {"."}},                     // a bare name is in the working folder
      {"data\\butts\\B01.GIF", true, {"Data/butts"}},
      {"Nowhere/new.tex", false, {}},  // a missing folder is not read-only: opening it fails as before
      {"", false, {}},
  };
  for (const Case& c : cases) {
    g_asked.clear();
    EXPECT_EQ(platform::inReadOnlyFolder(c.name), c.readOnly) << c.name;
    EXPECT_EQ(g_asked, c.asked) << c.name;
  }
  EXPECT_FALSE(platform::folderWritable(".")) << "the replacement answers";
  platform::setFolderWritableCheck(nullptr);
  EXPECT_FALSE(platform::inReadOnlyFolder("DATA/BUTTS/new.gif")) << "the real check again";
}

// Only regular files are data, and nothing waits for a pipe's other end.
// A file only written to may be a device, so that a log can go to /dev/null.
TEST_F(DataFileTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo("Data/pipe.gif", 0600), 0);
  struct Case {
    const char* name;
    const char* mode;
    bool opens;
    const char* kind;
  };
  const Case cases[] = {
      {"DATA/PIPE.GIF", "rb", false, "a named pipe"}, {"Data/pipe.gif", "wb", false, "a named pipe"},
      {"Data/pipe.gif", "a", false, "a named pipe"},  {"Data/pipe.gif", "a+b", false, "a named pipe"},
      {"DATA", "rb", false, "a folder"},              {"Data/butts", "a", false, "a folder"},
      {"/dev/null", "rb", false, "a device"},         {"/dev/null", "a+b", false, "a device"},
      {"/dev/null", "a", true, "a device"},           {"/dev/null", "wb", true, "a device"},
      {"scene.3ds", "rb", true, nullptr},             {"Data/missing.gif", "rb", false, nullptr},
  };
  for (const Case& c : cases) {
    FILE* f = platform::openDataFile(c.name, c.mode);
    EXPECT_EQ(f != nullptr, c.opens) << c.name << " " << c.mode;
    if (f != nullptr) std::fclose(f);
    const char* kind = platform::dataFileKind(c.name);
    EXPECT_STREQ(kind, c.kind) << c.name;
  }
  // A file opened for writing is emptied only once it is known to be one,
  // and reads and writes block again as usual.
  FILE* f = platform::openDataFile("SCENE.3DS", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(readWholeFile("scene.3ds"), "new");
}

TEST_F(DataFileTest, TooSmallOutputBufferIsRefused) {
  char path[4];
  EXPECT_FALSE(platform::resolveDataPath("Data/loader.jpg", path, sizeof path));
}

}  // namespace
