// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share. A target's entry wraps each input in an
// Input: the input becomes a data file in the working folder (the readers
// take file names), the program's fatal exit becomes an exception that ends
// the read, and whatever a failed read held is released the way the end of
// the process would release it. After every input the tracked memory is
// back where it was: a read that succeeds and is freed leaves nothing.
//
// The same entries serve two builds: libFuzzer's (clang, VEXMONT_FUZZ) and
// the replay programs of the test build, which feed them stored files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// A reader broke one of its promises: abort, so that the fuzzer keeps the
// input and the replay fails.
void require(bool promise);

// Reading the first and last element of an array lets AddressSanitizer check
// that the whole array lies inside its block.
template <class T>
void touchArray(const T* items, long count) {
  require(count >= 0);
  require((count > 0) == (items != nullptr));
  if (count > 0) {
    volatile T first = items[0];
    volatile T last = items[count - 1];
    (void)first;
    (void)last;
  }
}

// How many inputs so far ended in the fatal exit (the replay reports it).
int fatalExitCount();

// A string the reader promised to terminate within `capacity` bytes.
void requireTerminated(const char* text, int capacity);

// Readers of bytes in memory need no file.
enum class Source { kFile, kMemory };

class Input {
 public:
  Input(const uint8_t* data, size_t size, Source source = Source::kFile);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // With Source::kFile, the input written whole to a file of this name in
  // the working folder.
  static constexpr const char* kFileName = "fuzz-input";

  // Runs the read; false when it ended in the fatal exit (a valid outcome
  // for damaged input), after releasing the blocks and files it left.
  template <class Read>
  bool survives(Read&& read) {
    begin();
    try {
      read();
    } catch (const FatalSignal&) {
      abandon();
      return false;
    }
    return true;
  }

 private:
  struct FatalSignal {};
  static void throwFatal(int status, const char* message);
  void begin();
  void abandon();

  const uint8_t* data_;
  size_t size_;
  int bytesBefore_ = 0;
  unsigned long serial_ = 0;
  int filesBefore_ = 0;
};

}  // namespace fuzz
