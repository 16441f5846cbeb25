// SPDX-License-Identifier: GPL-2.0-or-later
// demogen OUTPUT-FOLDER: writes the sample demo into the folder.
// demogen --icons FOLDER: writes the program's icons into the folder.
// demogen --fixed FOLDER: writes only what every show needs under fixed
//   names (start-up pictures, font, flares, panel, the eleven tunes), for a
//   show whose scenes come from elsewhere (the Blender exporter).
#include <cstdio>
#include <string>

#include "demogen/demogen.h"

int main(int argc, char** argv) {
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
    std::fprintf(stderr, "usage: demogen OUTPUT-FOLDER | demogen --icons FOLDER | demogen --fixed FOLDER\n");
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
