// SPDX-License-Identifier: GPL-2.0-or-later
// Byte-level help for the 3DS reader tests: the chunk tree of a file (as
// far as the containers the reader knows), little-endian field access, and
// inserting a chunk with every enclosing length grown to match. The tests
// damage files and add chunks lib3ds cannot write with these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RawChunk {
  int id = 0;
  size_t start = 0;
  size_t end = 0;
  int parent = -1;  // index into the list, -1 for the outermost chunk
};

// Every chunk of a well-formed file in file order, parents before children.
std::vector<RawChunk> rawChunks(const std::string& file);
// The n-th chunk with `id` in file order; fails the test when there is none.
RawChunk findRaw(const std::string& file, int id, int nth = 0);
// The keyframer node chunk of kind `kind` whose header carries `name`.
RawChunk findNode(const std::string& file, int kind, const std::string& name);
// The named object (0x4000) called `name`.
RawChunk findNamedObject(const std::string& file, const std::string& name);
// The first sub-chunk `id` of `parent`.
RawChunk childOf(const std::string& file, const RawChunk& parent, int id);

uint16_t getU16(const std::string& file, size_t at);
uint32_t getU32(const std::string& file, size_t at);
void putU16(std::string* file, size_t at, uint16_t value);
void putU32(std::string* file, size_t at, uint32_t value);

// Little-endian pieces for building chunk payloads.
std::string u16Bytes(uint16_t value);
std::string u32Bytes(uint32_t value);
std::string f32Bytes(float value);
std::string chunkBytes(int id, const std::string& payload);

// Puts `chunk` at the end of the chunk starting at `parentStart` and grows
// that chunk and every chunk around it by its size.
void appendChunk(std::string* file, size_t parentStart, const std::string& chunk);
