// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the script reader tests: blocks held in buffers of exactly
// their own size (so that AddressSanitizer catches any read past them), the
// four readers behind one switch, and capture of fatal messages.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "core/alloc_tracker.h"
#include "parse/parse.h"
#include "support/test_support.h"

// A copy of `text` in a heap block of exactly text.size() bytes: no zero
// after it.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : size_(static_cast<int>(text.size())), bytes_(new char[text.size()]) {
    std::memcpy(bytes_.get(), text.data(), text.size());
  }
  const char* data() const { return bytes_.get(); }
  int size() const { return size_; }

 private:
  int size_;
  std::unique_ptr<char[]> bytes_;
};

// The first block of a text, copied into a buffer that ends at its '}'.
class ExactBlock {
 public:
  explicit ExactBlock(const std::string& text) {
    int length = 0;
    const char* at = Parser::findBlock(text.c_str(), static_cast<int>(text.size()), &length);
    if (at == nullptr) {
      ADD_FAILURE() << "no block in: " << text;
      return;
    }
    block_ = std::make_unique<ExactText>(std::string(at, static_cast<size_t>(length) + 1));
    length_ = length;
  }
  const char* at() const { return block_ ? block_->data() : "{}"; }
  int length() const { return length_; }

 private:
  std::unique_ptr<ExactText> block_;
  int length_ = 1;
};

enum class Reader { kVector, kFloat, kBool, kString };

inline const char* readerName(Reader reader) {
  switch (reader) {
    case Reader::kVector: return "readVector3";
    case Reader::kFloat: return "readFloat";
    case Reader::kBool: return "readBool";
    case Reader::kString: return "readString";
  }
  return "?";
}

// Runs one reader and says whether it gave its silent result: (0, 0, 0),
// 0.0, 0 or null.
inline bool givesZeroResult(Reader reader, const char* key, int required, const ExactBlock& block) {
  switch (reader) {
    case Reader::kVector: {
      const Vector3 v = Parser::readVector3(key, required, block.at(), block.length());
      return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
    }
    case Reader::kFloat: return Parser::readFloat(key, required, block.at(), block.length()) == 0.0f;
    case Reader::kBool: return Parser::readBool(key, required, block.at(), block.length()) == 0;
    case Reader::kString: {
      char* s = Parser::readString(key, required, block.at(), block.length());
      if (s == nullptr) return true;
      debugFree(s, __LINE__, __FILE__);
      return false;
    }
  }
  return false;
}

// The message fatalError was called with while running `action`, or
// "(no fatal error)".
template <class Action>
std::string fatalMessageOf(Action&& action) {
  FatalTrap trap;
  try {
    action();
  } catch (const FatalExit& exit) {
    return exit.message;
  }
  return "(no fatal error)";
}

inline std::string checkMessage(const char* text, int code) {
  return " " + std::string(text) + " -- line " + std::to_string(code) + " ";
}
