// SPDX-License-Identifier: GPL-2.0-or-later
// The sky: one evening sky, defined for every direction, from which the six
// sky box faces, the soft reflection map and (in its own studio light) the
// metaballs' reflection map are drawn, plus the tileable clouds.
//
// Z is up. The faces are square pictures whose corners sit on the box
// corners the sky box draws them on, so the faces meet without seams: face
// pixel (s, t) (0..1, t from the top row) lies on the cube of half-size 1 at
//   SKY0 (y = -1): (-1 + 2s, -1, 1 - 2t)   SKY1 (x = -1): (-1, 1 - 2s, 1 - 2t)
//   SKY2 (y = +1): (1 - 2s, 1, 1 - 2t)     SKY3 (x = +1): (1, -1 + 2s, 1 - 2t)
//   SKY4 (z = +1): (-1 + 2s, 1 - 2t, 1)    SKY5 (z = -1): (-1 + 2s, -1 + 2t, -1)
#include <cmath>
#include <string>

#include "demogen/picture_noise.h"
#include "demogen/picture_parts.h"

namespace demogen {
namespace {

struct Dir {
  float x, y, z;
};

Dir normalised(Dir d) {
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / length, d.y / length, d.z / length};
}

float dot(Dir a, Dir b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A low evening sun, a little to the +x side of +y.
const Dir kSun = normalised({0.45f, 0.85f, 0.21f});

// The hills' height on the horizon (as the sine of the elevation) at an
// azimuth: whole-number frequencies, so the outline closes around.
float hillHeight(float azimuth) {
  return 0.035f + 0.025f * std::sin(3.0f * azimuth + 1.0f) + 0.015f * std::sin(7.0f * azimuth + 2.0f) +
         0.008f * std::sin(13.0f * azimuth + 0.5f);
}

// The colour of the sky in unit direction d; `soft` leaves out the sharp
// parts (sun disc, ground detail) for the blurry reflection map.
Rgb skyColour(Dir d, bool soft, const Noise& noise) {
  const Rgb haze = hex(0xC89080);
  const float e = d.z;
  const float sunCos = dot(d, kSun);
  const float sunGlow = std::pow(std::fmax(sunCos, 0.0f), soft ? 4.0f : 16.0f) * 0.7f;
  if (e >= 0.0f) {
    const float azimuth = std::atan2(d.y, d.x);
    const float hill = hillHeight(azimuth);
    if (e < hill && !soft) {
      const Rgb rock = mix(hex(0x1C1830), hex(0x3A2C48), noise.value(azimuth * 40.0f, e * 200.0f));
      return mix(rock, haze, 0.35f * (1.0f - e / hill));
    }
    const float t = std::pow(e, 0.45f);
    Rgb sky =
        t < 0.5f ? mix(hex(0xFFB080), hex(0x6A80C0), t * 2.0f) : mix(hex(0x6A80C0), hex(0x0C1840), t * 2.0f - 1.0f);
    sky = plus(sky, scaled(hex(0xFFD0A0), sunGlow));
    if (!soft && sunCos > 0.9992f) sky = hex(0xFFFFF0);
    return sky;
  }
  const float g = -e;
  Rgb ground = mix(haze, hex(0x1A2414), smoothstep(0.0f, 0.3f, g));
  if (!soft) {
    const float detail = noise.fbm(d.x / g * 3.0f, d.y / g * 3.0f, 4);
    ground = scaled(ground, 1.0f + (detail - 0.5f) * 0.6f * smoothstep(0.0f, 0.2f, g));
  }
  return plus(ground, scaled(hex(0xFFD0A0), sunGlow * 0.3f));
}

// The point of face `face` at picture position (s, t), as in the table above.
Dir facePoint(int face, float s, float t) {
  const float a = 2.0f * s - 1.0f, b = 1.0f - 2.0f * t;
  switch (face) {
    case 0:
      return {a, -1.0f, b};
    case 1:
      return {-1.0f, -a, b};
    case 2:
      return {-a, 1.0f, b};
    case 3:
      return {1.0f, a, b};
    case 4:
      return {a, b, 1.0f};
    default:
      return {a, -b, -1.0f};
  }
}

void writeFaces(const std::string& root, const Noise& noise) {
  for (int face = 0; face < 6; ++face) {
    Canvas c(256, 256);
    c.paint([&](int, int, float s, float t) { return skyColour(normalised(facePoint(face, s, t)), false, noise); });
    savePicture(root, "DATA/SKY" + std::to_string(face) + ".JPG", encodeJpeg(c));
  }
}

// The direction a mirror ball shows at picture position (u, v): the view
// looks along +y with z up; outside the ball the rim's direction repeats.
Dir mirrorBallDirection(float u, float v) {
  float x = u * 2.0f - 1.0f, y = 1.0f - v * 2.0f;
  float r2 = x * x + y * y;
  if (r2 > 1.0f) {
    const float r = std::sqrt(r2);
    x /= r;
    y /= r;
    r2 = 1.0f;
  }
  const float nz = std::sqrt(1.0f - r2);
  // The reflection of the view ray (0, 0, -1) on the normal (x, y, nz), in
  // view space; view x is world x, view y world z, view z world -y.
  const float rx = 2.0f * nz * x, ry = 2.0f * nz * y, rz = 2.0f * nz * nz - 1.0f;
  return normalised({rx, -rz, ry});
}

void writeReflectionMaps(const std::string& root, const Noise& noise) {
  Canvas env(256, 256);
  env.paint([&](int, int, float u, float v) { return skyColour(mirrorBallDirection(u, v), true, noise); });
  savePicture(root, "DATA/ENV.JPG", encodeJpeg(env));

  // Chrome in a studio: two coloured lamps, a soft box above, a warm floor
  // line.
  const Dir magentaLamp = normalised({-0.8f, -0.4f, 0.4f}), cyanLamp = normalised({0.8f, -0.3f, 0.2f});
  Canvas blob(128, 128);
  blob.paint([&](int, int, float u, float v) {
    const Dir d = mirrorBallDirection(u, v);
    Rgb c = hex(0x101020);
    c = plus(c, scaled(hex(0xFF40C0), std::pow(std::fmax(dot(d, magentaLamp), 0.0f), 8.0f)));
    c = plus(c, scaled(hex(0x40E0FF), std::pow(std::fmax(dot(d, cyanLamp), 0.0f), 8.0f)));
    c = plus(c, scaled(hex(0xFFFFFF), smoothstep(0.7f, 0.9f, d.z)));
    c = plus(c, scaled(hex(0xFFC080), 0.3f * std::exp(-(d.z / 0.1f) * (d.z / 0.1f))));
    return c;
  });
  savePicture(root, "DATA/BLOB.JPG", encodeJpeg(blob));
}

void writeClouds(const std::string& root, const Noise& noise) {
  Canvas c(256, 256);
  c.paint([&](int, int, float u, float v) {
    const float density = smoothstep(0.45f, 0.75f, noise.fbm(u * 4.0f, v * 4.0f, 6, 4));
    return scaled(mix(hex(0xA0A8B8), hex(0xFFFFFF), density), density);
  });
  savePicture(root, "DATA/CLOUDS.JPG", encodeJpeg(c));
}

}  // namespace

void writeSkyPictures(const std::string& root) {
  const Noise noise(201);
  writeFaces(root, noise);
  writeReflectionMaps(root, noise);
  writeClouds(root, noise);
}

}  // namespace demogen
