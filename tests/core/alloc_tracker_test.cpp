// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "support/test_support.h"

namespace {

// Exercises the allocation tracker from outside and judges it by two outputs: the byte total from
// memoryWasted() and the text left in program.log. Blocks go through debugMalloc() and debugFree()
// with a made-up line and file name, so a log entry can be tied to the call that caused it. The
// table of blocks is shared by the whole process, so each case gives back what it took before it
// ends, and the exact totals rely on that.
std::string logText() { return readWholeFile("program.log"); }

class AllocTrackerTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

// The total counts requested bytes only, without the guard: 100 + 28 = 128, then 28 after the
// first release, then 0.
TEST_F(AllocTrackerTest, BlocksStartZeroedAndAreCountedUntilReleased) {
  unsigned char* a = static_cast<unsigned char*>(debugMalloc(100, 10, "a.cpp"));
  unsigned char* b = static_cast<unsigned char*>(debugMalloc(28, 11, "b.cpp"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 0) << i;
  EXPECT_EQ(memoryWasted(), 128);
  debugFree(a, 20, "a.cpp");
  EXPECT_EQ(memoryWasted(), 28);
  debugFree(b, 21, "b.cpp");
  EXPECT_EQ(memoryWasted(), 0);
  allocReport();
  const std::string log = logText();
  // Text before the report, such as the run header, is skipped. Comparing through to the end of
  // the log means that even one entry for a leftover block would fail the case.
  const size_t first = log.find("\n PROGRAM: -- DEBUG: Alloc Raport: ");
  ASSERT_NE(first, std::string::npos);
  // Nothing left: the report holds only its first and last lines.
  EXPECT_EQ(log.substr(first), "\n PROGRAM: -- DEBUG: Alloc Raport: \n PROGRAM: -- DEBUG: End of alloc raport.");
}

// What a harness does after watching a fatal exit in-process: the blocks
// allocated since its mark go, the older ones stay, and the freed slots are
// taken again first.
TEST_F(AllocTrackerTest, BlocksFromAMarkOnAreReleasedTogether) {
  void* kept = debugMalloc(10, 1, "kept.cpp");
  // Taken after the first block and before the others, so the older block has a lower serial and
  // stays out of the release.
  const unsigned long mark = nextAllocationSerial();
  void* lost[3] = {debugMalloc(20, 2, "lost.cpp"), debugMalloc(30, 3, "lost.cpp"), nullptr};
  debugFree(lost[0], 4, "lost.cpp");  // released before the exit: not released twice
  lost[2] = debugMalloc(40, 5, "lost.cpp");
  // 10 + 30 + 40 = 80; the 20 bytes released by hand no longer count.
  EXPECT_EQ(memoryWasted(), 80);
  releaseBlocksFrom(mark);
  EXPECT_EQ(memoryWasted(), 10);
  // Shows that the table is still usable after the group release: 10 + 5 = 15.
  void* again = debugMalloc(5, 6, "again.cpp");
  EXPECT_EQ(memoryWasted(), 15);
  debugFree(again, 7, "again.cpp");
  debugFree(kept, 8, "kept.cpp");
  EXPECT_EQ(memoryWasted(), 0);
  // An entry here would mean that the group release had taken a block twice or had dropped one
  // that was still owned.
  EXPECT_EQ(logText().find("BadPointer"), std::string::npos);
}

// Only writes that reach the guard, four bytes past the block, are noticed.
struct OverrunCase {
  // Counted from the first byte after the requested 16, so 0 writes to block[16] and 4 to
  // block[20].
  int offsetPastSize;
  char value;
  bool reported;
};

class AllocTrackerOverrunTest : public ::testing::TestWithParam<OverrunCase> {
 protected:
  ScratchDir dir;
};

TEST_P(AllocTrackerOverrunTest, GuardBytes) {
  const OverrunCase c = GetParam();
  char* block = static_cast<char*>(debugMalloc(16, 1, "guard.cpp"));
  block[16 + c.offsetPastSize] = c.value;
  // The overrun is looked for at release, so the log names this place, free.cpp 77, and not the
  // one that allocated the block.
  debugFree(block, 77, "free.cpp");
  const std::string log = logText();
  EXPECT_EQ(log.find("\n PROGRAM: -- DEBUG: TabOVERLOAD at free.cpp 77 [ptrsize: 16 ]") != std::string::npos,
            c.reported);
  EXPECT_EQ(memoryWasted(), 0);  // released either way
}

// Offset 3 is the last unnoticed byte and offset 7 is still guarded. At offset 4 an 'x' is
// reported but an 'f' is not: the check compares contents, so a write that leaves the guard as it
// was cannot be seen.
INSTANTIATE_TEST_SUITE_P(Offsets, AllocTrackerOverrunTest,
                         ::testing::Values(OverrunCase{0, 'x', false}, OverrunCase{3, 'x', false},
                                           OverrunCase{4, 'x', true}, OverrunCase{4, 'f', false},
                                           OverrunCase{7, 0, true}));

TEST_F(AllocTrackerTest, BadReleasesAreLoggedAndHarmless) {
  void* block = debugMalloc(8, 1, "x.cpp");
  debugFree(block, 5, "first.cpp");
  // No allocation may come between the two releases: the same address could be handed out again,
  // and this release would then be valid.
  debugFree(block, 6, "second.cpp");  // released twice
  int local = 0;
  debugFree(&local, 7, "stack.cpp");  // never allocated
  debugFree(nullptr, 8, "null.cpp");
  const std::string log = logText();
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: free(BadPointer) at second.cpp 6 "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: free(BadPointer) at stack.cpp 7 "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: free(0) at null.cpp 8 "), std::string::npos);
  // A valid release leaves no entry, so the first file name must be absent.
  EXPECT_EQ(log.find("first.cpp"), std::string::npos);
}

TEST_F(AllocTrackerTest, OddSizesAreLoggedAndLargeOnesStillAllocated) {
  EXPECT_EQ(debugMalloc(0, 3, "zero.cpp"), nullptr);
  EXPECT_EQ(debugMalloc(-5, 4, "negative.cpp"), nullptr);
  // One byte over 1024 * 1024. The block of exactly 1048576 bytes below must stay out of the log,
  // which fixes the limit as inclusive.
  void* large = debugMalloc(1048577, 5, "large.cpp");
  ASSERT_NE(large, nullptr);
  void* limit = debugMalloc(1048576, 6, "limit.cpp");
  const std::string log = logText();
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: malloc(0) at zero.cpp 3 "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: malloc(0) at negative.cpp 4 "), std::string::npos);
  EXPECT_NE(log.find("\n PROGRAM: -- DEBUG: LARGE_BLOCK at large.cpp 5 -- size 1048577"), std::string::npos);
  EXPECT_EQ(log.find("limit.cpp"), std::string::npos);
  debugFree(large, 0, "t");
  debugFree(limit, 0, "t");
}

TEST_F(AllocTrackerTest, FreedSlotIsReusedFirstAndReportKeepsTableOrder) {
  void* a = debugMalloc(4, 1, "first.cpp");
  void* b = debugMalloc(4, 2, "second.cpp");
  debugFree(a, 0, "t");
  void* c = debugMalloc(4, 3, "third.cpp");  // takes the first slot again
  allocReport();
  const std::string log = logText();
  const size_t third = log.find("Pointer at third.cpp 3 - still allocated !");
  const size_t second = log.find("Pointer at second.cpp 2 - still allocated !");
  ASSERT_NE(third, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  // The third block was allocated last but is listed before the second, because the report follows
  // slots and not allocation order.
  EXPECT_LT(third, second);
  EXPECT_EQ(log.find("first.cpp"), std::string::npos);
  debugFree(b, 0, "t");
  debugFree(c, 0, "t");
}

TEST_F(AllocTrackerTest, LongFileNamesKeepTheirFirst63Characters) {
  const std::string name(70, 'n');
  // 60 letters and 10 digits make 70 characters, of which 63 are kept: the letters and "012". The
  // string is a temporary that is gone after this statement, so the later report also shows that
  // the tracker keeps its own copy.
  void* block = debugMalloc(4, 9, (name.substr(0, 60) + "0123456789").c_str());
  allocReport();
  const std::string expected = "Pointer at " + name.substr(0, 60) + "012 9 - still allocated !";
  EXPECT_NE(logText().find(expected), std::string::npos);
  debugFree(block, 0, "t");
}

TEST_F(AllocTrackerTest, TrackedObjectsReportTheDeleteSiteOnBadRelease) {
  struct Record {
    int value = 7;
  };
  Record* record = TRACKED_NEW(Record);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->value, 7);
  EXPECT_EQ(memoryWasted(), static_cast<int>(sizeof(Record)));
  trackedDelete(record);
  EXPECT_EQ(memoryWasted(), 0);
  Record stackRecord;
  // An object the tracker never handed out. The entry carries the fixed place "delete 0", since
  // trackedDelete() is given no file or line.
  trackedDelete(&stackRecord);
  EXPECT_NE(logText().find("\n PROGRAM: -- DEBUG: free(BadPointer) at delete 0 "), std::string::npos);
}

TEST_F(AllocTrackerTest, FullTableIsFatal) {
  FatalTrap trap;
  const int before = memoryWasted();
  std::vector<void*> filled;  // whatever the process held already, the rest of the table
  for (;;) {
    try {
      // When the call throws, push_back() has not started, so the vector holds only blocks that
      // were really allocated.
      filled.push_back(debugMalloc(1, static_cast<int>(filled.size()), "fill.cpp"));
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "DEBUG: __MAX_ALLOCS__ error !");
      break;
    }
    ASSERT_NE(filled.back(), nullptr);
    // Ends the loop if the limit is not enforced, which would otherwise allocate without end.
    ASSERT_LE(filled.size(), static_cast<size_t>(kMaxTrackedBlocks));
  }
  if (before == 0) {
    EXPECT_EQ(filled.size(), static_cast<size_t>(kMaxTrackedBlocks)) << "an empty table holds them all";
  }
  // A second failure shows that the first one left the table full and took no slot.
  try {
    debugMalloc(1, 1, "one-too-many.cpp");
    FAIL() << "expected a fatal error";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.message, "DEBUG: __MAX_ALLOCS__ error !");
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_NE(logText().find("src/core/alloc_tracker.cpp"), std::string::npos);  // the tracker's own place
  // The table is given back so that later cases in this process can allocate.
  for (void* block : filled) debugFree(block, 0, "t");
  EXPECT_EQ(memoryWasted(), before);
}

}  // namespace
