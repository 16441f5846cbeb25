// SPDX-License-Identifier: GPL-2.0-or-later
// Every picture of the sample demo, drawn here from nothing but code.
//
// Scene textures (the scene engine looks a .3ds material's map up under
// "DATA/"; scene files name them by these names):
//   ROCK.JPG     256x256  grey-brown fractal rock, tiles on both axes
//   METAL.PNG    128x128  brushed steel, fine horizontal streaks, tiles
//   TILES.BMP    128x128  8-bit: 4x4 floor tiles, two tones as a checker, dark grout
//   GRID.GIF      64x64   cyan grid lines every 16 pixels on black (black cut out)
//   ENV.JPG      256x256  the sky seen in a mirror ball: soft reflection map
//   GLOW.PNG      64x64   white-orange radial glow fading to black (additive, particles)
//   LEAF.GIF      64x64   green leaf with veins on black (black cut out)
//   SCREEN.BMP   128x128  24-bit test card (colour bars, "NO SIGNAL"); a render target
//   WATER.JPG    200x150  blue water ripples (not a power of two: rescaled on load)
//   FIRE01.PNG .. FIRE08.PNG  64x64 flame on black, eight frames of a loop
//   FIRE.ANI              frame list of the eight flame frames
//   SPARK.PNG     32x32   four-ray star on black (particle)
//   SKY0.JPG .. SKY5.JPG  256x256 sky box faces Stex0..Stex5: SKY0 looks along -y,
//                SKY1 along -x, SKY2 along +y, SKY3 along +x, SKY4 up (zenith),
//                SKY5 down (ground); evening sky, low sun towards +x+y,
//                hills on the horizon
//   CLOUDS.JPG   256x256  white clouds on black, tiles (the sky box's cloud layer)
//   BLOB.JPG     128x128  chrome reflection map with coloured studio lights (metaballs)
//   KNOT.PNG     128x128  bands of orange and teal with dark seams (torus knot)
//   SKIN.JPG     128x128  the figures' texture: top-left quarter the head (skin,
//                face), top-right the torso (suit with a chest emblem), bottom
//                half the limbs (suit fabric)
//
// The start-up pictures: DATA/LOADER.JPG (512x384 title, also the panel's
// loader "Data/loader.jpg"), DATA/FONT.GIF (256x256: 60 glyphs from ' ' on,
// ten to a row in 25-pixel cells) and the lens flares under "flare/".
// The overlay panel's pictures under DATA/ and DATA/butts: see
// picture_panel.cpp.
#include "demogen/demogen.h"
#include "demogen/picture_parts.h"

namespace demogen {

void savePicture(const std::string& root, const std::string& name, const Bytes& bytes) {
  writeFileBytes(root + "/" + name, bytes.data(), bytes.size());
}

void writeFixedPictures(const std::string& root) {
  writeStartupPictures(root);
  writePanelPictures(root);
}

void writePictures(const std::string& root) {
  writeFixedPictures(root);
  writeSceneTextures(root);
  writeSkyPictures(root);
}

}  // namespace demogen
