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

const std::string kModels = "/usr/share/assimp/models/3DS/";
// What the messages say after the scene's name.
#define kNoMaterials "give the objects a material in the modeller; --preview shows the scene without one"
// These are macros rather than constants so that the compiler can join them to the string literals
// beside them in the case table.
#define kNoCameras "add a camera to the scene in the modeller (the Blender add-on writes one); --preview shows the scene without one"
// The second half is the system's wording for a missing file, so the expected text assumes
// untranslated system messages.
#define kNoFile "cannot be opened: No such file or directory"

// Builds a scene from the file and hands back the text of the fatal exit that stopped it. The trap
// has to be alive before the constructor runs, since the exit arrives here as a FatalExit
// exception.
std::string messageOf(const std::string& file) {
  FatalTrap trap;
  try {
    PLAYER_3DS scene(file.c_str());
  } catch (const FatalExit& e) {
    return e.message;
  }
  // Reached only when the constructor finishes; no expected message equals this text, so a model
  // that loads fails its test with a readable difference.
  return "(loaded)";
}

// `file` serves as the name under kModels, the name of the copy, and the source of the test's
// name.
struct ModelCase {
  const char* file;
  const char* message;
};

class AssimpModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(AssimpModelTest, EndsWithTheFirstMissingThing) {
  ProcessStateGuard state;
  ScratchDir dir;
  GlTestContext gl(64, 64);
  g_settings.shadowMapSize = 64;
  // Copying to the bare name keeps folders out of the message, which repeats the name given to the
  // scene. Only the model is copied, so any texture it names under DATA is missing.
  std::filesystem::copy_file(kModels + GetParam().file, GetParam().file);
  EXPECT_EQ(messageOf(GetParam().file), GetParam().message);
}

// The cases show the order of the checks: materials, then textures, then cameras. A model stopped
// at its texture says nothing about its cameras.
INSTANTIATE_TEST_SUITE_P(
    Models, AssimpModelTest,
    ::testing::Values(ModelCase{"TargetCameraAnim.3ds", "PLAYER_3DS::Scene have no materials !\nTargetCameraAnim.3ds: " kNoMaterials},
                      ModelCase{"CameraRollAnim.3ds", "PLAYER_3DS::Scene have no materials !\nCameraRollAnim.3ds: " kNoMaterials},
                      ModelCase{"CameraRollAnimWithChildObject.3ds", "PLAYER_3DS::Scene have no materials !\nCameraRollAnimWithChildObject.3ds: " kNoMaterials},
                      ModelCase{"RotatingCube.3DS", "PLAYER_3DS::Scene have no materials !\nRotatingCube.3DS: " kNoMaterials},
                      ModelCase{"cube_with_diffuse_texture.3DS",
                                "Texture (DATA/TEST.PNG)(01 - Default) preload error ![base]\n"
                                "DATA/TEST.PNG, named in cube_with_diffuse_texture.3DS: " kNoFile},
                      ModelCase{"cubes_with_alpha.3DS",
                                "Texture (DATA/BERETTA_.JPG)(01 - Default) preload error ![base]\n"
                                "DATA/BERETTA_.JPG, named in cubes_with_alpha.3DS: " kNoFile},
                      ModelCase{"test1.3ds", "Texture (DATA/IMAGE1.JPG)(2 - Default) preload error ![base]\n"
                                             "DATA/IMAGE1.JPG, named in test1.3ds: " kNoFile},
                      ModelCase{"cube_with_specular_texture.3DS", "PLAYER_3DS::Scene have no cameras !\ncube_with_specular_texture.3DS: " kNoCameras},
                      ModelCase{"fels.3ds", "PLAYER_3DS::Scene have no cameras !\nfels.3ds: " kNoCameras}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, and names must be unique:
      // "fels.3ds" becomes "fels_3ds".
      std::string name = info.param.file;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(AssimpModelTest, EmptyFileIsALoaderError) {
  ScratchDir dir;
  GlTestContext gl(64, 64);
  std::filesystem::copy_file("/usr/share/assimp/models/invalid/empty.3ds", "empty.3ds");
  EXPECT_EQ(messageOf("empty.3ds"),
            "PLAYER_3DS::Error in 3ds loader !\nempty.3ds: bad chunk 0x0000 at offset 0: file shorter than a chunk header");
}

TEST(AssimpModelTest, TexturedModelWithItsPictureUnderDataReachesTheCameraCheck) {
  ScratchDir dir;
  GlTestContext gl(64, 64);
  std::filesystem::create_directory("DATA");
  std::filesystem::copy_file(kModels + "cube_with_diffuse_texture.3DS", "cube.3ds");
  // Reaching the camera message depends on the lookup ignoring case.
  std::filesystem::copy_file(kModels + "test.png", "DATA/test.png");  // named TEST.PNG inside the file
  EXPECT_EQ(messageOf("cube.3ds"), "PLAYER_3DS::Scene have no cameras !\ncube.3ds: " kNoCameras);
}

}  // namespace
