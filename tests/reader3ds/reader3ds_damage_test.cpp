// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged input: the reader refuses it with one log line naming the chunk
// id and offset, leaks nothing, and reads nothing outside the data (the
// suite runs under AddressSanitizer and UndefinedBehaviorSanitizer). lib3ds
// never sees these bytes: its reader is unsafe on damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "reader3ds/reader3ds.h"
#include "reader3ds/reader3ds_local.h"
#include "reader3ds_check.h"
#include "reader3ds_raw.h"
#include "reader3ds_written.h"
#include "support/test_support.h"

namespace {

Scene3ds* readBytes(const std::string& bytes) {
  return read3dsMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Whatever the reads of one test did, the tracker holds what it held
// before. (Checked once per test: the tracker's total walks its whole
// table, too slow to ask after each of thousands of reads.)
class NothingLeaks {
 public:
  NothingLeaks() : before_(memoryWasted()) {}
  ~NothingLeaks() { EXPECT_EQ(memoryWasted(), before_) << "a read left tracked memory behind"; }

 private:
  int before_;
};

// A read that must fail: null, and the expected line in the log.
void expectRefused(const std::string& bytes, int chunkId, size_t offset, LogWatch* log) {
  Scene3ds* scene = readBytes(bytes);
  EXPECT_EQ(scene, nullptr);
  freeScene3ds(scene);
  const std::string logged = log->fresh();
  EXPECT_NE(logged.find(badChunkText(chunkId, offset)), std::string::npos) << logged;
}

// A read of bytes that may or may not be damaged: either refused with a
// log line, or a database that keeps the header's promises.
void expectRefusedOrWellFormed(const std::string& bytes, LogWatch* log) {
  Scene3ds* scene = readBytes(bytes);
  if (scene == nullptr) {
    EXPECT_NE(log->fresh().find("PLAYER_3DS:: bad chunk 0x"), std::string::npos);
  } else {
    expectWellFormed(*scene);
    freeScene3ds(scene);
  }
}

// ---------------------------------------------------------------- damage by hand
// Each case damages the lib3ds-written scene and names the chunk and
// offset the log must blame.
struct Blame {
  int chunkId;
  size_t offset;
};

struct HandDamage {
  const char* name;
  std::function<Blame(std::string*)> apply;
};

size_t nameEnd(const std::string& file, size_t at) { return at + std::strlen(file.c_str() + at) + 1; }

// Where a node's parent id sits in its header chunk.
size_t parentIdAt(const std::string& file, const RawChunk& node) {
  return nameEnd(file, childOf(file, node, 0xB010).start + 6) + 4;
}

Blame setLength(std::string* file, int id, uint32_t length) {
  const RawChunk chunk = findRaw(*file, id);
  putU32(file, chunk.start + 2, length);
  return {id, chunk.start};
}

Blame setParent(std::string* file, int kind, const char* name, uint16_t parent) {
  const RawChunk node = findNode(*file, kind, name);
  putU16(file, parentIdAt(*file, node), parent);
  return {kind, node.start};
}

Blame setU32At(std::string* file, int id, size_t skip, uint32_t value) {
  const RawChunk chunk = findRaw(*file, id);
  putU32(file, chunk.start + 6 + skip, value);
  return {id, chunk.start};
}

Blame setU16At(std::string* file, int id, size_t skip, uint16_t value) {
  const RawChunk chunk = findRaw(*file, id);
  putU16(file, chunk.start + 6 + skip, value);
  return {id, chunk.start};
}

// The first material group of Box: its name, count, then face indices.
size_t groupCountAt(const std::string& file) { return nameEnd(file, findRaw(file, 0x4130).start + 6); }

const HandDamage kHandDamage[] = {
    {"ZeroLengthChunk", [](std::string* f) { return setLength(f, 0x4110, 0); }},
    {"LengthBelowHeader", [](std::string* f) { return setLength(f, 0x4110, 5); }},
    {"LengthBeyondParent",
     [](std::string* f) {
       const RawChunk vertices = findRaw(*f, 0x4110);
       const RawChunk mesh = rawChunks(*f)[size_t(vertices.parent)];
       return setLength(f, 0x4110, uint32_t(mesh.end - vertices.start + 1));
     }},
    {"LengthBeyondFileEnd", [](std::string* f) { return setLength(f, 0x4D4D, uint32_t(f->size() + 1)); }},
    {"HugeLengthOverflowsNothing", [](std::string* f) { return setLength(f, 0xB000, 0xFFFFFFFFu); }},
    {"VertexCountBeyondBytes", [](std::string* f) { return setU16At(f, 0x4110, 0, 0xFFFF); }},
    {"FaceCountBeyondBytes", [](std::string* f) { return setU16At(f, 0x4120, 0, 0x2000); }},
    {"MappingCountBeyondBytes", [](std::string* f) { return setU16At(f, 0x4140, 0, 9); }},
    {"KeyCountBeyondBytes", [](std::string* f) { return setU32At(f, 0xB020, 10, 0x7FFFFFFF); }},
    {"KeyCountNearTwoToThe32", [](std::string* f) { return setU32At(f, 0xB021, 10, 0xFFFFFFFFu); }},
    {"MorphKeyCountBeyondBytes", [](std::string* f) { return setU32At(f, 0xB026, 10, 1000000); }},
    {"GroupCountBeyondBytes",
     [](std::string* f) {
       putU16(f, groupCountAt(*f), 0xFFFF);
       return Blame{0x4130, findRaw(*f, 0x4130).start};
     }},
    {"FaceIndexAtVertexCount",
     [](std::string* f) {
       const RawChunk faces = findRaw(*f, 0x4120);
       putU16(f, faces.start + 6 + 2 + 8 * 3 + 2, 8);  // face 3, second corner; the mesh has 8 vertices
       return Blame{0x4120, faces.start};
     }},
    {"GroupFaceIndexAtFaceCount",
     [](std::string* f) {
       putU16(f, groupCountAt(*f) + 2 + 2 * 2, 12);  // third index; the mesh has 12 faces
       return Blame{0x4130, findRaw(*f, 0x4130).start};
     }},
    {"KeyFlagsAskForTcbValuesPastTheEnd",
     [](std::string* f) { return setU16At(f, 0xB024, 14 + 4, 0x1F); }},
    {"LightTooShortForItsPosition",
     [](std::string* f) { return setLength(f, 0x4600, 6 + 8); }},
    {"MaterialNameWithoutTerminator",
     [](std::string* f) {
       const RawChunk name = findRaw(*f, 0xA000);
       (*f)[name.end - 1] = 'x';
       return Blame{0xA000, name.start};
     }},
    {"MorphNameWithoutTerminator",
     [](std::string* f) {
       const RawChunk morph = findRaw(*f, 0xB026);
       (*f)[morph.end - 1] = 'x';
       return Blame{0xB026, morph.start};
     }},
    {"BytesLeftOverInAColour",
     [](std::string* f) {
       const RawChunk ambient = findRaw(*f, 0xA010);
       appendChunk(f, ambient.start, "abc");
       return Blame{0xA010, ambient.end};
     }},
    {"NotA3dsFile",
     [](std::string* f) {
       putU16(f, 0, 0x1234);
       return Blame{0x1234, 0};
     }},
    {"NodeIsItsOwnParent", [](std::string* f) { return setParent(f, 0xB002, "Child", 3); }},
    {"TwoNodeCycle",
     [](std::string* f) {
       // The left dummy (id 1) under the right one (id 2), which already hangs from it.
       for (const RawChunk& node : rawChunks(*f)) {
         if (node.id != 0xB002) continue;
         const RawChunk id = childOf(*f, node, 0xB030);
         if (getU16(*f, id.start + 6) == 1) {
           putU16(f, parentIdAt(*f, node), 2);
           return Blame{0xB002, node.start};
         }
       }
       return Blame{};
     }},
    {"MissingParent", [](std::string* f) { return setParent(f, 0xB002, "Leaf", 777); }},
    {"MissingCameraParent", [](std::string* f) { return setParent(f, 0xB003, "Cam", 40); }},
};

void PrintTo(const HandDamage& damage, std::ostream* out) { *out << damage.name; }

class Reader3dsHandDamage : public ::testing::TestWithParam<HandDamage> {};

TEST_P(Reader3dsHandDamage, IsRefusedNamingTheChunk) {
  ScratchDir scratch;
  std::string bytes = writtenFullScene();
  const Blame blame = GetParam().apply(&bytes);
  NothingLeaks leaks;
  LogWatch log;
  expectRefused(bytes, blame.chunkId, blame.offset, &log);
}

INSTANTIATE_TEST_SUITE_P(WrittenScene, Reader3dsHandDamage, ::testing::ValuesIn(kHandDamage),
                         [](const ::testing::TestParamInfo<HandDamage>& info) { return info.param.name; });

TEST(Reader3dsLimits, NestingDeeperThanTheBoundIsRefused) {
  ScratchDir scratch;
  LogWatch log;
  std::string bytes;
  for (int depth = 0; depth < 40; ++depth) bytes = chunkBytes(0x4D4D, bytes);
  reader3ds::Context ctx;
  ctx.data = reinterpret_cast<const unsigned char*>(bytes.data());
  ctx.size = bytes.size();
  reader3ds::Chunk chunk;
  ASSERT_TRUE(reader3ds::readTopChunk(ctx, &chunk));
  int depth = 0;
  for (reader3ds::Chunk child; reader3ds::ChildWalker(ctx, chunk, chunk.data).next(&child); chunk = child) ++depth;
  EXPECT_TRUE(ctx.failed);
  EXPECT_EQ(depth, reader3ds::kMaxDepth);
  EXPECT_NE(log.fresh().find("chunks nested too deep"), std::string::npos);
}

TEST(Reader3dsLimits, MoreNodesThanIdsAreRefused) {
  ScratchDir scratch;
  const std::string emptyNode = chunkBytes(0xB002, "");
  std::string nodes;
  for (int i = 0; i <= 0xFFFF; ++i) nodes += emptyNode;
  const std::string bytes = chunkBytes(0x4D4D, chunkBytes(0xB000, nodes));
  NothingLeaks leaks;
  LogWatch log;
  expectRefused(bytes, 0xB002, 12 + 0xFFFF * emptyNode.size(), &log);
}

TEST(Reader3dsLimits, NullDataIsRefused) {
  ScratchDir scratch;
  LogWatch log;
  EXPECT_EQ(read3dsMemory(nullptr, 100), nullptr);
  EXPECT_NE(log.fresh().find(badChunkText(0, 0)), std::string::npos);
}

// ---------------------------------------------------------------- damage in bulk
struct Sample {
  const char* name;
  std::function<std::string()> bytes;
};

std::string modelFile(const char* name) { return readWholeFile(std::string("/usr/share/assimp/models/3DS/") + name); }

const Sample kSamples[] = {
    {"CameraRollAnimWithChildObject", [] { return modelFile("CameraRollAnimWithChildObject.3ds"); }},
    {"TargetCameraAnim", [] { return modelFile("TargetCameraAnim.3ds"); }},
    {"RotatingCube", [] { return modelFile("RotatingCube.3DS"); }},
    {"cubes_with_alpha", [] { return modelFile("cubes_with_alpha.3DS"); }},
    {"test1", [] { return modelFile("test1.3ds"); }},
    {"fels", [] { return modelFile("fels.3ds"); }},
    {"testFormatDetection", [] { return modelFile("testFormatDetection"); }},
    {"WrittenFullScene", [] { return writtenFullScene(); }},
    {"WrittenMappingScene", [] { return writtenMappingScene(); }},
};

void PrintTo(const Sample& sample, std::ostream* out) { *out << sample.name; }

class Reader3dsBulkDamage : public ::testing::TestWithParam<Sample> {
 protected:
  void SetUp() override {
    bytes_ = GetParam().bytes();
    ASSERT_GT(bytes_.size(), 6u);
    Scene3ds* whole = readBytes(bytes_);
    ASSERT_NE(whole, nullptr) << "the undamaged file must read";
    freeScene3ds(whole);
  }

  ScratchDir scratch_;
  std::string bytes_;
};

// Every length of the first 4 KiB, every fourth one beyond: the larger
// files have tens of thousands of lengths, and all of them end the same few
// ways.
size_t nextCut(size_t length) { return length < 4096 ? length + 1 : length + 4; }

// A cut file still claims its full length in the main chunk: refused there.
TEST_P(Reader3dsBulkDamage, CutFilesAreRefusedAtTheMainChunk) {
  NothingLeaks leaks;
  LogWatch log;
  for (size_t length = 0; length < bytes_.size(); length = nextCut(length)) {
    SCOPED_TRACE(length);
    expectRefused(bytes_.substr(0, length), length < 6 ? 0 : getU16(bytes_, 0), 0, &log);
    if (HasFailure()) break;
  }
}

// With the main chunk's length made to fit, the cut lands inside some
// chunk further in (or between chunks, which leaves a valid file).
TEST_P(Reader3dsBulkDamage, CutFilesWithAFittingMainLengthAreRefusedOrWellFormed) {
  NothingLeaks leaks;
  LogWatch log;
  for (size_t length = 6; length < bytes_.size(); length = nextCut(length)) {
    SCOPED_TRACE(length);
    std::string cut = bytes_.substr(0, length);
    putU32(&cut, 2, uint32_t(length));
    expectRefusedOrWellFormed(cut, &log);
    if (HasFailure()) break;
  }
}

// One to four bytes changed at random places, from a fixed seed.
TEST_P(Reader3dsBulkDamage, RandomByteChangesAreRefusedOrWellFormed) {
  std::mt19937 random(20240615u);
  std::uniform_int_distribution<size_t> place(0, bytes_.size() - 1);
  std::uniform_int_distribution<int> changes(1, 4), flip(1, 255);
  NothingLeaks leaks;
  LogWatch log;
  for (int variant = 0; variant < 400; ++variant) {
    std::string damaged = bytes_;
    for (int n = changes(random); n > 0; --n) damaged[place(random)] ^= char(flip(random));
    SCOPED_TRACE(variant);
    expectRefusedOrWellFormed(damaged, &log);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Reader3dsBulkDamage, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) { return info.param.name; });

}  // namespace
