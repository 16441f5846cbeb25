// SPDX-License-Identifier: GPL-2.0-or-later
// The reader against lib3ds on valid files: every real .3ds file of the
// assimp test models and the scene lib3ds writes for the cases those lack.
#include <gtest/gtest.h>
#include <lib3ds/file.h>

#include <string>

#include "core/alloc_tracker.h"
#include "reader3ds/reader3ds.h"
#include "reader3ds_check.h"
#include "reader3ds_reference.h"
#include "reader3ds_written.h"
#include "support/test_support.h"

namespace {

constexpr const char* kModelFolder = "/usr/share/assimp/models/3DS/";

// testFormatDetection is a .3ds file under a name without the extension.
const char* const kRealFiles[] = {
    "CameraRollAnim.3ds",  "CameraRollAnimWithChildObject.3ds", "TargetCameraAnim.3ds",
    "RotatingCube.3DS",    "cube_with_diffuse_texture.3DS",     "cube_with_specular_texture.3DS",
    "cubes_with_alpha.3DS", "fels.3ds",                         "test1.3ds",
    "testFormatDetection",
};

class Reader3dsRealFile : public ::testing::TestWithParam<const char*> {};

TEST_P(Reader3dsRealFile, ReadsWhatLib3dsReads) {
  ScratchDir scratch;
  const std::string path = std::string(kModelFolder) + GetParam();
  const int before = memoryWasted();
  Scene3ds* ours = read3dsFile(path.c_str());
  ASSERT_NE(ours, nullptr);
  Lib3dsFile* reference = lib3ds_file_load(path.c_str());
  expectMatchesLib3ds(*ours, reference);
  if (reference != nullptr) lib3ds_file_free(reference);
  expectWellFormed(*ours);
  freeScene3ds(ours);
  EXPECT_EQ(memoryWasted(), before);
}

std::string testName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* c = info.param; *c != '\0' && *c != '.'; ++c) name += *c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(AssimpModels, Reader3dsRealFile, ::testing::ValuesIn(kRealFiles), testName);

TEST(Reader3dsRealFiles, EmptyFileIsRefusedWithALogLine) {
  ScratchDir scratch;
  LogWatch log;
  const int before = memoryWasted();
  EXPECT_EQ(read3dsFile("/usr/share/assimp/models/invalid/empty.3ds"), nullptr);
  EXPECT_NE(log.fresh().find(badChunkText(0, 0)), std::string::npos);
  EXPECT_EQ(memoryWasted(), before);
}

TEST(Reader3dsRealFiles, MissingFileIsRefusedWithALogLine) {
  ScratchDir scratch;
  LogWatch log;
  EXPECT_EQ(read3dsFile("no_such_scene.3ds"), nullptr);
  EXPECT_NE(log.fresh().find("PLAYER_3DS:: cannot open no_such_scene.3ds"), std::string::npos);
}

// The full scene carries a plain mirror ("Mirror"); the mirror scene a
// turned, stretched and moved one beside its unmirrored twin.
TEST(Reader3dsWrittenScene, ReadsWhatLib3dsReads) {
  ScratchDir scratch;
  struct Written {
    const char* name;
    std::string bytes;
  };
  const Written scenes[] = {{"full scene", writtenFullScene()}, {"mirror scene", writtenMirrorScene()}};
  for (const Written& written : scenes) {
    SCOPED_TRACE(written.name);
    const std::string& bytes = written.bytes;
    Scene3ds* ours = read3dsMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    ASSERT_NE(ours, nullptr);
    Lib3dsFile* reference = loadWithLib3ds(bytes);
    expectMatchesLib3ds(*ours, reference);
    if (reference != nullptr) lib3ds_file_free(reference);
    freeScene3ds(ours);
  }
}

}  // namespace
