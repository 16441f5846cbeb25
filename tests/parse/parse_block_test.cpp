// SPDX-License-Identifier: GPL-2.0-or-later
// Finding blocks in a text, walking a file of several blocks, and the fatal
// end of an unclosed block.
#include <string>
#include <vector>

#include "core/alloc_tracker.h"
#include "parse_test_util.h"

namespace {

class FindBlockTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(FindBlockTest, FindsTheFirstBraceOutsideCommentsAndItsMatch) {
  const struct {
    const char* name;
    std::string text;
    int start;  // -1: no block
    // Distance from the opening brace to its match, so block[length] is the closing brace: 2 for
    // "ab{x}", 1 for "{}". Comments hide a brace but quotes do not, which is why the block in the
    // last case ends inside its value, at 3.
    int length;
  } cases[] = {
      {"empty text", "", -1, 0},
      {"no brace", "just words\n", -1, 0},
      {"brace only in a comment", "// {\n", -1, 0},
      {"text ends inside a comment", "words // {", -1, 0},
      {"simple", "ab{x}", 2, 2},
      {"empty block", "{}", 0, 1},
      {"nested", "{a{b}c}rest", 0, 6},
      {"comment before the block", "// { not this\n{}", 14, 1},
      {"closing brace in a comment", "{ // }\n}", 0, 7},
      {"closing brace in a value", "{\"<}>\" }", 0, 3},
  };
  for (const auto& c : cases) {
    const ExactText text(c.text);
    // No case expects -1, so a block returned without its length being set is noticed.
    int length = -1;
    const char* block = Parser::findBlock(text.data(), text.size(), &length);
    if (c.start < 0) {
      EXPECT_EQ(block, nullptr) << c.name;
      continue;
    }
    // Stops the test here, since the pointer subtraction below needs a block.
    ASSERT_NE(block, nullptr) << c.name;
    EXPECT_EQ(block - text.data(), c.start) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
  }
}

TEST_F(FindBlockTest, WalksAFileBlockByBlock) {
  // A commented brace lies between the first two blocks, and the third opens directly after the
  // second closes.
  const std::string file = "{\n\"n\" \"<a>\"\n}\n// {\n{\n\"n\" \"<b>\"\n}{\"n\" \"<c>\"\n}\n";
  std::vector<std::string> names;
  const char* rest = file.c_str();
  const char* end = rest + file.size();
  int length = 0;
  while (const char* block = Parser::findBlock(rest, static_cast<int>(end - rest), &length)) {
    char* name = Parser::readString("\"n\"", 1, block, length);
    // The vector keeps its own std::string copy, so this must come before the buffer is freed.
    names.push_back(name);
    TRACKED_FREE(name);
    // Steps just past the closing brace; one character more would skip the opening brace of the
    // third block. The loop ends when only the final newline is left.
    rest = block + length + 1;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FindBlockTest, UnclosedBlockIsFatalWhateverTheKeys) {
  const struct {
    const char* name;
    std::string text;
    // The message text is the same in each case; only the code tells a text that ends within a
    // comment from one that ends elsewhere in the block. In "{ { }" the inner block closes but the
    // outer one stays open.
    int code;
  } cases[] = {
      {"plain", "{\n\"k\" \"<1>\"\n", 1042},
      {"nested", "{ { }", 1042},
      {"ends inside a comment", "{\n\"k\" \"<1>\" // optional", 1033},
  };
  for (const auto& c : cases) {
    const ExactText text(c.text);
    int length = 0;
    const std::string message = fatalMessageOf([&] { Parser::findBlock(text.data(), text.size(), &length); });
    EXPECT_EQ(message, checkMessage("Parser::Unexpected end of file !", c.code)) << c.name;
  }
}

}  // namespace
