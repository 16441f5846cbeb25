// SPDX-License-Identifier: GPL-2.0-or-later
// The chunk cursor: every chunk header is checked against its parent before
// anything inside it is looked at, and every field read is checked against
// its own chunk, so nothing past the data is ever touched.
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "reader3ds/reader3ds_local.h"

namespace reader3ds {

namespace {

// Turns raw bytes into bounded chunk ranges and typed fields for the section readers. One header
// check yields each Chunk with absolute offsets; a ChildWalker steps from sibling to sibling by
// their ends, and a FieldReader moves its own cursor inside one chunk. They share the Context,
// whose failed flag stops every later walker step.
constexpr size_t kHeaderBytes = 6;

// Starts at the last byte so that the first ends up lowest: 10 B0 gives 0xB0, then 0xB010.
uint32_t loadLittle(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// Header at `at`, which must leave room for it before `limit`. Bytes too few
// for a header are blamed on the chunk that holds them.
bool readHeader(Context& ctx, size_t at, size_t limit, int depth, int parentId, Chunk* out) {
  // The subtraction is unsigned, so `at` must not exceed `limit`.
  if (limit - at < kHeaderBytes) return fail(ctx, parentId, at, "bytes left over, too few for a chunk header");
  out->id = int(loadLittle(ctx.data + at, 2));
  const uint32_t length = loadLittle(ctx.data + at + 2, 4);
  // The length counts the header itself, so 6 is an empty chunk; the minimum also guarantees that
  // a walker moves forward.
  if (length < kHeaderBytes) return fail(ctx, out->id, at, "chunk length below its header");
  // Compared with the room left, because at + length could wrap where size_t is 32 bits.
  if (length > limit - at) return fail(ctx, out->id, at, "chunk length beyond its parent");
  if (depth > kMaxDepth) return fail(ctx, out->id, at, "chunks nested too deep");
  out->start = at;
  out->data = at + kHeaderBytes;
  out->end = at + length;
  out->depth = depth;
  return true;
}

}  // namespace

bool fail(Context& ctx, int chunkId, size_t offset, const char* reason) {
  if (!ctx.failed) {
    writeLog("\n PLAYER_3DS:: bad chunk 0x%04X at offset %i (%s)", chunkId, int(offset), reason);
    std::snprintf(ctx.why, sizeof ctx.why, "bad chunk 0x%04X at offset %i: %s", chunkId, int(offset), reason);
  }
  ctx.failed = true;
  return false;
}

bool readTopChunk(Context& ctx, Chunk* out) { return readHeader(ctx, 0, ctx.size, 0, 0, out); }

// Keeps references, so the context and the parent chunk must outlive the walker.
ChildWalker::ChildWalker(Context& ctx, const Chunk& parent, size_t from) : ctx_(ctx), parent_(parent), at_(from) {}

bool ChildWalker::next(Chunk* child) {
  if (ctx_.failed || at_ >= parent_.end) return false;
  if (!readHeader(ctx_, at_, parent_.end, parent_.depth + 1, parent_.id, child)) return false;
  // Steps over the whole child at once, so callers may ignore it or read only part of it.
  at_ = child->end;
  return true;
}

FieldReader::FieldReader(Context& ctx, const Chunk& chunk) : ctx_(ctx), chunk_(chunk), at_(chunk.data) {}

bool FieldReader::bytes(unsigned char* out, int count) {
  // A failed read leaves both the cursor and the output untouched.
  if (remaining() < size_t(count)) return fail(ctx_, chunk_.id, chunk_.start, "data runs past the chunk end");
  std::memcpy(out, ctx_.data + at_, size_t(count));
  at_ += size_t(count);
  return true;
}

bool FieldReader::u16(uint16_t* out) {
  unsigned char raw[2];
  if (!bytes(raw, 2)) return false;
  *out = uint16_t(loadLittle(raw, 2));
  return true;
}

bool FieldReader::i16(int16_t* out) {
  uint16_t raw;
  if (!u16(&raw)) return false;
  *out = int16_t(raw);
  return true;
}

bool FieldReader::u32(uint32_t* out) {
  unsigned char raw[4];
  if (!bytes(raw, 4)) return false;
  *out = loadLittle(raw, 4);
  return true;
}

bool FieldReader::i32(int32_t* out) {
  uint32_t raw;
  if (!u32(&raw)) return false;
  *out = int32_t(raw);
  return true;
}

bool FieldReader::f32(float* out) {
  uint32_t raw;
  if (!u32(&raw)) return false;
  // Copies the bit pattern without converting it: 0x3F800000 becomes 1.0.
  std::memcpy(out, &raw, sizeof raw);
  return true;
}

bool FieldReader::floats(float* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!f32(&out[i])) return false;
  return true;
}

bool FieldReader::string(char* out, int capacity) {
  const void* terminator = std::memchr(ctx_.data + at_, 0, remaining());
  if (terminator == nullptr) return fail(ctx_, chunk_.id, chunk_.start, "string without terminator");
  const size_t length = size_t(static_cast<const unsigned char*>(terminator) - (ctx_.data + at_));
  // A capacity of 64 admits 63 characters plus the terminator.
  if (length >= size_t(capacity)) return fail(ctx_, chunk_.id, chunk_.start, "string too long");
  std::memcpy(out, ctx_.data + at_, length + 1);
  // Leaves the cursor after the terminator, where a named object's sub-chunks begin.
  at_ += length + 1;
  return true;
}

bool FieldReader::expectItems(uint32_t count, size_t itemBytes) {
  // Dividing avoids overflow in count * itemBytes: 20 bytes left hold one 12-byte item, so a count
  // of 2 fails.
  if (itemBytes != 0 && size_t(count) > remaining() / itemBytes)
    return fail(ctx_, chunk_.id, chunk_.start, "count beyond the bytes left");
  return true;
}

}  // namespace reader3ds
