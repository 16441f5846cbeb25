// SPDX-License-Identifier: GPL-2.0-or-later
// Real .3ds files from Debian's assimp-testmodels: none has everything a
// scene needs, so each must end cleanly with the message of the first thing
// it lacks, in import order.
#include <cctype>
#include <filesystem>
#include <string>

#include "scene/scene_player.h"
#include "support/gl_test_context.h"
#include "support/test_support.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kModels = "/usr/share/assimp/models/3DS/";

// Builds the player and hands back the message of the fatal exit that ends it. A model that loads
// completely gives "(loaded)", which no test here expects, so that fails as well.
std::string messageOf(const std::string& file) {
  FatalTrap trap;
  try {
    PLAYER_3DS scene(file.c_str());
  } catch (const FatalExit& e) {
    return e.message;
  }
  return "(loaded)";
}

struct ModelCase {
  const char* file;
  const char* message;
};

class AssimpModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(AssimpModelTest, EndsWithTheFirstMissingThing) {
  // Locals go in reverse order: the GL context first, then the folder, and this guard last, after
  // the setting changed below is no longer in use.
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl(64, 64);
  g_settings.shadowMapSize = 64;
  // The copy lands in the current folder under its own name, so the player is given a bare file
  // name. A model that is not installed makes copy_file throw, which fails the test.
  std::filesystem::copy_file(kModels + GetParam().file, GetParam().file);
  EXPECT_EQ(messageOf(GetParam().file), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Models, AssimpModelTest,
    ::testing::Values(ModelCase{"TargetCameraAnim.3ds", "PLAYER_3DS::Scene have no materials !"},
                      ModelCase{"CameraRollAnim.3ds", "PLAYER_3DS::Scene have no materials !"},
                      ModelCase{"CameraRollAnimWithChildObject.3ds", "PLAYER_3DS::Scene have no materials !"},
                      ModelCase{"RotatingCube.3DS", "PLAYER_3DS::Scene have no materials !"},
                      ModelCase{"cube_with_diffuse_texture.3DS",
                                "Texture (DATA/TEST.PNG)(01 - Default) preload error ![base]"},
                      ModelCase{"cubes_with_alpha.3DS",
                                "Texture (DATA/BERETTA_.JPG)(01 - Default) preload error ![base]"},
                      ModelCase{"test1.3ds", "Texture (DATA/IMAGE1.JPG)(2 - Default) preload error ![base]"},
                      ModelCase{"cube_with_specular_texture.3DS", "PLAYER_3DS::Scene have no cameras !"},
                      ModelCase{"fels.3ds", "PLAYER_3DS::Scene have no cameras !"}),
    [](const auto& info) {
      // Test names allow no dots, so "test1.3ds" becomes "test1_3ds".
      std::string name = info.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(AssimpModelTest, EmptyFileIsALoaderError) {
  ScratchDir dir;
  GlTestContext gl(64, 64);
  std::filesystem::copy_file("/usr/share/assimp/models/invalid/empty.3ds", "empty.3ds");
  EXPECT_EQ(messageOf("empty.3ds"), "PLAYER_3DS::Error in 3ds loader !");
}

// The same model stops at its texture in the list above. With the picture in place the import gets
// as far as the cameras, which shows that the texture was what held it up and that its name is
// matched without regard to case.
TEST(AssimpModelTest, TexturedModelWithItsPictureUnderDataReachesTheCameraCheck) {
  ScratchDir dir;
  GlTestContext gl(64, 64);
  std::filesystem::create_directory("DATA");
  std::filesystem::copy_file(kModels + "cube_with_diffuse_texture.3DS", "cube.3ds");
  std::filesystem::copy_file(kModels + "test.png", "DATA/test.png");  // named TEST.PNG inside the file
  EXPECT_EQ(messageOf("cube.3ds"), "PLAYER_3DS::Scene have no cameras !");
}

}  // namespace
