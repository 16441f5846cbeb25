// SPDX-License-Identifier: GPL-2.0-or-later
// The sample show's parts: each scene writer saves its .3ds and its texinfo
// file; show.cpp writes the scripts, layouts and the timeline around them.
#pragma once

#include <string>

namespace demogen {

// Every scene has a "Camera01"; the shadowed ones a "Spot01".
void writeHallScene(const std::string& root);    // scenes/hall.3ds: pillars, crate, orb on a rig, morphing blob
void writeIslandScene(const std::string& root);  // scenes/island.3ds: rock island in water under the sky box
void writeRoomScene(const std::string& root);    // scenes/room.3ds: a room with a screen ("Screen")
void writeStageScene(const std::string& root);   // scenes/stage.3ds: a dark stage for blobs and sparks
void writeGardenScene(const std::string& root);  // scenes/garden.3ds: leaves, rocks, a firefly, a fire
void writeDanceScene(const std::string& root);   // scenes/dance.3ds: a floor under two coloured spots

}  // namespace demogen
