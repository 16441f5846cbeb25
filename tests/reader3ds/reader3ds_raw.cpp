// SPDX-License-Identifier: GPL-2.0-or-later
#include "reader3ds_raw.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only ids listed here are descended into. All others are recorded as leaves, so chunks nested in
// them never show up in a search.
bool isContainer(int id) {
  switch (id) {
    case 0x4D4D: case 0x3D3D: case 0xAFFF: case 0xA010: case 0xA020: case 0xA030: case 0xA050:
    case 0xA200: case 0xA204: case 0x4000: case 0x4100: case 0x4120: case 0x4600: case 0x4610:
    case 0x4700: case 0xB000:
      return true;
    default:
      return id >= 0xB001 && id <= 0xB007;
  }
}

// Bytes between a container's header and its first sub-chunk.
size_t leadBytes(const std::string& file, int id, size_t data) {
  // Sub-chunks start after these bytes, so a wrong count makes the walk read payload as headers.
  // The face list depends on its own count: 12 faces give 2 + 8 * 12 = 98 bytes.
  switch (id) {
    case 0x4000: return std::strlen(file.c_str() + data) + 1;
    case 0x4120: return 2 + 8 * size_t(getU16(file, data));
    case 0x4600: return 12;
    case 0x4610: return 20;
    case 0x4700: return 32;
    default: return 0;
  }
}

void walk(const std::string& file, size_t from, size_t end, int parent, std::vector<RawChunk>* out) {
  while (from + 6 <= end) {
    RawChunk chunk{getU16(file, from), from, from + getU32(file, from + 2), parent};
    // A zero length would loop forever, and an end past the parent can't be followed. Either one
    // ends this level, dropping later siblings but keeping the chunks already found.
    if (chunk.end <= from || chunk.end > end) return;
    out->push_back(chunk);
    // The chunk just pushed is the last in the list, so its index becomes the parent of everything
    // found inside it.
    if (isContainer(chunk.id))
      walk(file, from + 6 + leadBytes(file, chunk.id, from + 6), chunk.end, int(out->size()) - 1, out);
    from = chunk.end;
  }
}

}  // namespace

std::vector<RawChunk> rawChunks(const std::string& file) {
  std::vector<RawChunk> chunks;
  walk(file, 0, file.size(), -1, &chunks);
  return chunks;
}

// Counts matches in file order from zero: the id is tested first, so other chunks don't use up
// nth. A miss fails the test but still returns a zeroed chunk.
RawChunk findRaw(const std::string& file, int id, int nth) {
  for (const RawChunk& chunk : rawChunks(file))
    if (chunk.id == id && nth-- == 0) return chunk;
  ADD_FAILURE() << "no chunk " << std::hex << id;
  return RawChunk{};
}

// Matches by byte range, so a deeper descendant counts as well as a direct child.
RawChunk childOf(const std::string& file, const RawChunk& parent, int id) {
  const std::vector<RawChunk> chunks = rawChunks(file);
  for (const RawChunk& chunk : chunks)
    if (chunk.id == id && chunk.start > parent.start && chunk.end <= parent.end) return chunk;
  ADD_FAILURE() << "no chunk " << std::hex << id << " in chunk at " << std::dec << parent.start;
  return RawChunk{};
}

RawChunk findNode(const std::string& file, int kind, const std::string& name) {
  for (const RawChunk& chunk : rawChunks(file)) {
    if (chunk.id != kind) continue;
    const RawChunk header = childOf(file, chunk, 0xB010);
    if (file.c_str() + header.start + 6 == name) return chunk;
  }
  ADD_FAILURE() << "no node " << name;
  return RawChunk{};
}

RawChunk findNamedObject(const std::string& file, const std::string& name) {
  for (const RawChunk& chunk : rawChunks(file))
    if (chunk.id == 0x4000 && file.c_str() + chunk.start + 6 == name) return chunk;
  ADD_FAILURE() << "no named object " << name;
  return RawChunk{};
}

uint16_t getU16(const std::string& file, size_t at) {
  // Going through uint8_t stops a byte such as 0x80 from sign-extending over the high byte.
  return uint16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
}

uint32_t getU32(const std::string& file, size_t at) { return getU16(file, at) | uint32_t(getU16(file, at + 2)) << 16; }

void putU16(std::string* file, size_t at, uint16_t value) { file->replace(at, 2, u16Bytes(value)); }
void putU32(std::string* file, size_t at, uint32_t value) { file->replace(at, 4, u32Bytes(value)); }

std::string u16Bytes(uint16_t value) { return std::string{char(value & 0xFF), char(value >> 8)}; }
std::string u32Bytes(uint32_t value) { return u16Bytes(uint16_t(value)) + u16Bytes(uint16_t(value >> 16)); }

std::string f32Bytes(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return u32Bytes(bits);
}

// The stored length includes the six header bytes: a payload of "abc" gives 9.
std::string chunkBytes(int id, const std::string& payload) {
  return u16Bytes(uint16_t(id)) + u32Bytes(uint32_t(payload.size() + 6)) + payload;
}

// Inserts at the parent's old end, so offsets before that point stay valid and later ones shift by
// the chunk's size.
void appendChunk(std::string* file, size_t parentStart, const std::string& chunk) {
  const std::vector<RawChunk> chunks = rawChunks(*file);
  size_t insertAt = 0;
  for (const RawChunk& around : chunks)
    if (around.start == parentStart) insertAt = around.end;
  ASSERT_NE(insertAt, 0u) << "no chunk at " << parentStart;
  // The parent and each chunk enclosing it must grow by the same amount, or the new bytes would
  // overrun them.
  for (const RawChunk& around : chunks)
    if (around.start <= parentStart && around.end >= insertAt)
      putU32(file, around.start + 2, uint32_t(around.end - around.start + chunk.size()));
  file->insert(insertAt, chunk);
}
