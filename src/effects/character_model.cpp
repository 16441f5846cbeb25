// SPDX-License-Identifier: GPL-2.0-or-later
// Animated character models: the file reader, per-frame normals, frame
// choice and the draw.
#include "effects/character_model.h"

#include "glcompat/gl_entry.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/alloc_tracker.h"
#include "core/fatal_error.h"
#include "core/log.h"
#include "gfx/gl_extensions.h"
#include "platform/platform.h"

static_assert(std::endian::native == std::endian::little, "model files are read as little-endian memory images");

namespace {

constexpr uint32_t kModelMagic = 7485768;  // 'H' '9' 'r' 0

// The open model file and how many bytes it has left, so that counts read
// from it can be checked against the data before anything is allocated.
struct ModelReader {
  FILE* file;
  long long remaining;
};

void readBytes(ModelReader* reader, void* out, long long bytes) {
  if (bytes == 0) return;
  if (bytes > reader->remaining || std::fread(out, 1, static_cast<size_t>(bytes), reader->file) != static_cast<size_t>(bytes))
    FATAL("Read error !");
  reader->remaining -= bytes;
}

uint32_t readCount(ModelReader* reader) {
  uint32_t value = 0;
  readBytes(reader, &value, sizeof value);
  return value;
}

// A tracked array of `count` elements of `elementBytes`, null for none. The
// count has been checked against the file, so only a file beyond 2 GB could
// ask for more than an allocation can hold.
void* allocateFor(uint32_t count, long long elementBytes) {
  if (count == 0) return nullptr;
  const long long bytes = static_cast<long long>(count) * elementBytes;
  if (bytes > INT_MAX) FATAL("Null pointer !");
  void* block = TRACKED_MALLOC(static_cast<int>(bytes));
  if (block == nullptr) FATAL("Null pointer !");
  return block;
}

void widenBox(AnimCharModel* model, const float* p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < model->boxMin[i]) model->boxMin[i] = p[i];
    if (p[i] > model->boxMax[i]) model->boxMax[i] = p[i];
  }
}

// Per-vertex normals: the sum of the unnormalised face normals around the
// vertex (larger triangles weigh more), made unit length; a vertex no
// triangle uses keeps (0, 0, 0).
void computeNormals(ModelFrame* frame) {
  const unsigned vertices = static_cast<unsigned>(frame->vertexCount);
  for (int t = 0; t < frame->triangleCount; ++t) {
    const unsigned* corner = &frame->indices[t * 3];
    if (corner[0] >= vertices || corner[1] >= vertices || corner[2] >= vertices)
      FATAL("Faces out of range, model is fucked!");
    const float* a = &frame->positions[corner[0] * 4];
    const float* b = &frame->positions[corner[1] * 4];
    const float* c = &frame->positions[corner[2] * 4];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) frame->normals[corner[k] * 4 + i] += n[i];
  }
  // The length in double: a sliver's normal can be too small to square in
  // single precision, and would otherwise stay as it is, neither unit nor zero.
  for (int k = 0; k < frame->vertexCount; ++k) {
    float* n = &frame->normals[k * 4];
    const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (length > 0.0)
      for (int i = 0; i < 3; ++i) n[i] = static_cast<float>(n[i] / length);
    n[3] = 0.0f;
  }
}

void readFrame(ModelReader* reader, AnimCharModel* model, ModelFrame* frame) {
  const uint32_t vertices = readCount(reader);
  const uint32_t triangles = readCount(reader);
  // A count the rest of the file cannot hold is a short file: say so before
  // allocating for it.
  const long long needed = static_cast<long long>(vertices) * 20 + static_cast<long long>(triangles) * 12;
  if (needed > reader->remaining) FATAL("Read error !");
  frame->positions = static_cast<float*>(allocateFor(vertices, 4 * sizeof(float)));
  frame->normals = static_cast<float*>(allocateFor(vertices, 4 * sizeof(float)));
  frame->texCoords = static_cast<float*>(allocateFor(vertices, 2 * sizeof(float)));
  frame->indices = static_cast<unsigned*>(allocateFor(triangles, 3 * sizeof(unsigned)));
  frame->vertexCount = static_cast<int>(vertices);
  frame->triangleCount = static_cast<int>(triangles);

  std::vector<float> xyz(static_cast<size_t>(vertices) * 3);
  readBytes(reader, xyz.data(), static_cast<long long>(xyz.size() * sizeof(float)));
  for (uint32_t k = 0; k < vertices; ++k) {
    float* p = &frame->positions[k * 4];
    p[0] = xyz[k * 3];
    p[1] = xyz[k * 3 + 1];
    p[2] = xyz[k * 3 + 2];
    p[3] = 1.0f;
    widenBox(model, p);
  }
  readBytes(reader, frame->texCoords, static_cast<long long>(vertices) * 2 * sizeof(float));
  readBytes(reader, frame->indices, static_cast<long long>(triangles) * 3 * sizeof(unsigned));
  computeNormals(frame);
}

long long fileLength(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return LLONG_MAX;
  const long length = std::ftell(file);
  std::rewind(file);
  return length < 0 ? LLONG_MAX : length;
}

}  // namespace

AnimCharModel* loadAnimCharModel(const char* fileName) {
  writeLog("\n PROGRAM: -- Loading model file [%s] ", fileName);
  ReadingFile reading(fileName);
  FILE* file = platform::openDataFile(fileName, "rb");
  if (file == nullptr) {
    const int error = errno;
    logRefusedDataFile(fileName);
    FATAL_AT("Cannot open !", nullptr, std::strerror(error));
  }
  ModelReader reader{file, fileLength(file)};

  uint32_t magic = 0;
  readBytes(&reader, &magic, sizeof magic);
  if (magic != kModelMagic) FATAL("Format error !");
  const uint32_t frameCount = readCount(&reader);
  writeLog("\n PROGRAM: -- Adding %i frames of animation ", static_cast<int>(frameCount));
  if (frameCount == 0) FATAL("No frames !");
  // Every frame needs at least its two counts.
  if (static_cast<long long>(frameCount) * 8 > reader.remaining) FATAL("Read error !");

  AnimCharModel* model = static_cast<AnimCharModel*>(TRACKED_MALLOC(static_cast<int>(sizeof(AnimCharModel))));
  if (model == nullptr) FATAL("Null pointer !");
  model->frames = static_cast<ModelFrame*>(allocateFor(frameCount, sizeof(ModelFrame)));
  model->frameCount = static_cast<int>(frameCount);
  for (int i = 0; i < 3; ++i) {
    model->boxMin[i] = 100000000.0f;
    model->boxMax[i] = -100000000.0f;
  }
  for (uint32_t f = 0; f < frameCount; ++f) readFrame(&reader, model, &model->frames[f]);
  std::fclose(file);
  writeLog("\n PROGRAM: -- Done ... ");
  return model;
}

void releaseAnimCharModel(AnimCharModel* model) {
  if (model == nullptr) return;
  for (int f = 0; f < model->frameCount; ++f) {
    ModelFrame* frame = &model->frames[f];
    if (frame->positions != nullptr) TRACKED_FREE(frame->positions);
    if (frame->normals != nullptr) TRACKED_FREE(frame->normals);
    if (frame->texCoords != nullptr) TRACKED_FREE(frame->texCoords);
    if (frame->indices != nullptr) TRACKED_FREE(frame->indices);
  }
  TRACKED_FREE(model->frames);
  TRACKED_FREE(model);
}

void AnimCharModel::boundingBox(float box[6]) const {
  for (int i = 0; i < 3; ++i) {
    box[i] = boxMin[i];
    box[3 + i] = boxMax[i];
  }
}

void AnimCharModel::setFrame(float frame) {
  // In floating point, so that a huge or non-finite frame number cannot
  // overflow the integer conversion.
  const double index = std::fmod(std::fabs(std::trunc(static_cast<double>(frame))), static_cast<double>(frameCount));
  currentFrame = std::isfinite(index) ? static_cast<int>(index) : 0;
}

void AnimCharModel::draw() const {
  const ModelFrame& frame = frames[currentFrame];
  if (frame.triangleCount == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, frame.texCoords);
  glNormalPointer(GL_FLOAT, 16, frame.normals);
  glVertexPointer(4, GL_FLOAT, 0, frame.positions);
  if (glext::glLockArraysEXT != nullptr) glext::glLockArraysEXT(0, frame.vertexCount);
  glDrawElements(GL_TRIANGLES, frame.triangleCount * 3, GL_UNSIGNED_INT, frame.indices);
  if (glext::glUnlockArraysEXT != nullptr) glext::glUnlockArraysEXT();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}
