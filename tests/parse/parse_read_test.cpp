// SPDX-License-Identifier: GPL-2.0-or-later
// Values the readers accept, and how keys are found in a block.
#include <string>

#include "core/alloc_tracker.h"
#include "parse_test_util.h"

namespace {

// Feeds the four readers blocks they must accept and compares what comes back. Each test cuts its
// text down to an ExactBlock, then passes a reader the key with its quotes, the required flag 1,
// and the block's start and length. The fixture's trap lives as long as the test, so a rejected
// value fails at the call that rejected it. Strings come back as tracked allocations that the test
// has to free.
class ParserReadTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  FatalTrap trap;  // any fatal error fails the test with an exception

  // The block "{\n\"k\" \"<VALUE>\"\n}".
  static ExactBlock valueBlock(const std::string& value) { return ExactBlock("{\n\"k\" \"<" + value + ">\"\n}"); }
};

TEST_F(ParserReadTest, ReadsATypicalScriptBlockInAnyOrderAndRepeatedly) {
  const ExactBlock block(
      "// scene of the first part\n"
      "{\n"
      "\"classname\" \"<engine>\" // the scene player\n"
      "\"frameloop\" \"<250>\"\n"
      "\"clearback\" \"<1>\"\n"
      "\"clearcolor\" \"<0.1 0.1 0.2>\"\n"
      "}\n");
  // The keys are asked for in another order than the block lists them, and "frameloop" twice, so a
  // reader that kept a position between calls would fail.
  const Vector3 color = Parser::readVector3("\"clearcolor\"", 1, block.at(), block.length());
  EXPECT_FLOAT_EQ(color.x, 0.1f);
  EXPECT_FLOAT_EQ(color.y, 0.1f);
  EXPECT_FLOAT_EQ(color.z, 0.2f);
  EXPECT_EQ(Parser::readBool("\"clearback\"", 1, block.at(), block.length()), 1);
  EXPECT_FLOAT_EQ(Parser::readFloat("\"frameloop\"", 1, block.at(), block.length()), 250.0f);
  EXPECT_FLOAT_EQ(Parser::readFloat("\"frameloop\"", 1, block.at(), block.length()), 250.0f);
  char* name = Parser::readString("\"classname\"", 1, block.at(), block.length());
  EXPECT_STREQ(name, "engine");
  TRACKED_FREE(name);
}

TEST_F(ParserReadTest, FloatValues) {
  const struct {
    const char* text;
    float expected;
  } cases[] = {
      {"250", 250.0f}, {"  -0.25  ", -0.25f}, {"1e2", 100.0f},
      {"2.5x", 2.5f},  // the rest of the number's text is ignored
  };
  for (const auto& c : cases) {
    const ExactBlock block = valueBlock(c.text);
    EXPECT_FLOAT_EQ(Parser::readFloat("\"k\"", 1, block.at(), block.length()), c.expected) << c.text;
  }
}

TEST_F(ParserReadTest, VectorValues) {
  const struct {
    const char* text;
    Vector3 expected;
  } cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1  2  3", {1, 2, 3}},
      {" 1 2 3 ", {1, 2, 3}},
      {"1.5x -2 3e1", {1.5f, -2, 30}},
  };
  // A blank ends each of the first two numbers, so "1.5x" is one number whose tail is dropped, and
  // doubled blanks yield no empty number.
  for (const auto& c : cases) {
    const ExactBlock block = valueBlock(c.text);
    const Vector3 v = Parser::readVector3("\"k\"", 1, block.at(), block.length());
    EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.text;
    EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.text;
    EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.text;
  }
}

TEST_F(ParserReadTest, FlagValuesConvertLikeTheCIntegerConversion) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"0", 0}, {"1", 1}, {" 1 ", 1}, {"0x1", 1}, {"01", 1},
      {"1.5", 1},  // the conversion stops at the point
  };
  // "0x1" must give 1, so the base follows the prefix; a purely decimal conversion would stop at
  // the x and give 0.
  for (const auto& c : cases) {
    const ExactBlock block = valueBlock(c.text);
    EXPECT_EQ(Parser::readBool("\"k\"", 1, block.at(), block.length()), c.expected) << c.text;
  }
}

TEST_F(ParserReadTest, StringValuesAreTrackedCopiesWithBlanksKept) {
  // The value ends only at '>' directly followed by a quote: "a > b" holds a lone '>' and the last
  // case a lone quote, and both come back whole.
  const char* const cases[] = {"engine", "", " two words ", "a > b", "{braces} count", "x\"<y"};
  for (const char* text : cases) {
    const ExactBlock block = valueBlock(text);
    // Taken after the block is built, so that the difference below counts the returned copy alone.
    const int before = memoryWasted();
    char* value = Parser::readString("\"k\"", 1, block.at(), block.length());
    ASSERT_NE(value, nullptr) << text;  // the empty value too
    EXPECT_STREQ(value, text);
    EXPECT_EQ(memoryWasted() - before, static_cast<int>(std::strlen(text)) + 1);
    TRACKED_FREE(value);
  }
}

TEST_F(ParserReadTest, KeyLookup) {
  const struct {
    const char* name;
    const char* block;
    const char* key;
    float expected;
  } cases[] = {
      {"first occurrence wins", "{\n\"k\" \"<1>\"\n\"k\" \"<2>\"\n}", "\"k\"", 1},
      {"key without value takes the next key's", "{\n\"a\" \"b\" \"<5>\"\n}", "\"a\"", 5},
      {"the next key keeps its own", "{\n\"a\" \"b\" \"<5>\"\n}", "\"b\"", 5},
      {"comment between key and value", "{\n\"k\" // note \"<9>\"\n \"<4>\"\n}", "\"k\"", 4},
      {"key in a comment is skipped", "{\n\"x\" \"<1>\" // \"k\" \"<9>\"\n\"k\" \"<2>\"\n}", "\"k\"", 2},
      {"key in a nested block is skipped", "{\n{ \"k\" \"<9>\" }\n\"k\" \"<3>\"\n}", "\"k\"", 3},
      {"key names are case-sensitive", "{\n\"K\" \"<9>\"\n\"k\" \"<6>\"\n}", "\"k\"", 6},
      {"longer key ending alike", "{\n\"emitername\" \"<9>\"\n\"name\" \"<7>\"\n}", "\"name\"", 7},
  };
  // Each key carries its quotes, which is why "name" does not match the end of "emitername" and
  // the result is 7, not 9.
  for (const auto& c : cases) {
    const ExactBlock block(c.block);
    EXPECT_FLOAT_EQ(Parser::readFloat(c.key, 1, block.at(), block.length()), c.expected) << c.name;
  }
}

}  // namespace
