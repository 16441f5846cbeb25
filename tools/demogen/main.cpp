// SPDX-License-Identifier: GPL-2.0-or-later
// demogen OUTPUT-FOLDER: writes the sample demo into the folder.
// demogen --icons FOLDER: writes the program's icons into the folder.
// demogen --fixed FOLDER: writes only what every show needs under fixed
//   names (start-up pictures, font, flares, panel, the eleven tunes), for a
//   show whose scenes come from elsewhere (the Blender exporter).
#include <cstdio>
#include <string>

#include "demogen/demogen.h"

namespace {

constexpr const char* kUsage =
    "usage: demogen OUTPUT-FOLDER | demogen --icons FOLDER | demogen --fixed FOLDER\n";

constexpr const char* kHelp =
    "Writes the sample show (scenes, scripts, pictures, models and the eleven tunes) into\n"
    "OUTPUT-FOLDER, which is made when missing; files already there are overwritten.\n"
    "\n"
    "  --fixed FOLDER   only what every show needs under fixed names: the start-up pictures,\n"
    "                   the font, the flares, the panel and the eleven tunes\n"
    "  --icons FOLDER   the program's icons\n"
    "  -h, --help       this text\n"
    "A folder whose name starts with '-' is written as ./-NAME.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  // An option that is not one of the above is a mistake, not a folder name.
  if (argc >= 2 && argv[1][0] == '-' && std::string(argv[1]) != "--icons" && std::string(argv[1]) != "--fixed") {
    std::fprintf(stderr, "demogen: unknown option %s (see --help)\n", argv[1]);
    return 2;
  }
  if (argc == 3 && std::string(argv[1]) == "--icons") {
    demogen::writeIcons(argv[2]);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--fixed") {
    demogen::makeFolders(argv[2]);
    demogen::writeTunes(argv[2]);
    demogen::writeFixedPictures(argv[2]);
    return 0;
  }
  if (argc != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string root = argv[1];
  demogen::makeFolders(root);
  demogen::writeTunes(root);
  demogen::writePictures(root);
  demogen::writeCharacterModels(root);
  demogen::writeShow(root);
  return 0;
}
