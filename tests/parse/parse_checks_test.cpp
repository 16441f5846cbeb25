// SPDX-License-Identifier: GPL-2.0-or-later
// Every failure check of the four readers: one row per check, with the
// block text that trips it and the number each reader reports. A required
// key ends the program with the exact message; an optional one gives the
// zero result and logs nothing.
#include <filesystem>
#include <string>

#include "parse_test_util.h"

namespace {

constexpr Reader kReaders[] = {Reader::kVector, Reader::kFloat, Reader::kBool, Reader::kString};

struct CheckRow {
  const char* name;
  // The whole block, or null to build it around `value` as the value text of
  // the key "k" (for readVector3 behind two good numbers, so that the row's
  // problem hits the last number).
  const char* block;
  const char* value;
  const char* text;
  int codes[4];  // readVector3, readFloat, readBool, readString; 0: no such check
};

const char* const kEndOfToken = "Parser::Unexpected end of token !";

const CheckRow kRows[] = {
    {"EmptyBlock", "{}", nullptr, "Parser::Token have no values !", {217, 451, 646, 847}},
    {"BlankBlock", "{ }", nullptr, "Parser::Token have no values !", {217, 451, 646, 847}},
    // The line feed ending the comment is the last character before '}',
    // which lies outside the window.
    {"CommentToWindowEndBeforeKey", "{// \"k\" \"<1>\"\n}", nullptr, kEndOfToken, {232, 466, 661, 863}},
    // The key sits in a nested block that closes right before the outer one.
    {"NestedBlockRunsToWindowEnd", "{\n{\n\"k\" \"<1>\"\n}}", nullptr, kEndOfToken, {242, 476, 671, 873}},
    {"KeyNotFound", "{\n\"other\" \"<1>\"\n}", nullptr, "Parser::Key not found !", {266, 499, 693, 895}},
    {"KeyOnlyInComment", "{\n// \"k\" \"<1>\"\n\"other\" \"<1>\"\n}", nullptr, "Parser::Key not found !",
     {266, 499, 693, 895}},
    {"KeyOnlyInNestedBlock", "{\n{ \"k\" \"<1>\" }\n\"other\" \"<1>\"\n}", nullptr, "Parser::Key not found !",
     {266, 499, 693, 895}},
    // Nothing but the window's last character follows the key: a key must
    // leave room for its value, so one that ends the block is not found.
    {"KeyEndsTheBlock", "{\n\"k\"\n}", nullptr, "Parser::Key not found !", {266, 499, 693, 895}},
    {"KeyAloneInTheBlock", "{\"k\" }", nullptr, "Parser::Key not found !", {266, 499, 693, 895}},
    // The quotes belong to the key: "k" is not found inside "kk" or "ak".
    {"KeyInsideLongerKeys", "{\n\"kk\" \"<1>\" \"ak\" \"<1>\"\n}", nullptr, "Parser::Key not found !",
     {266, 499, 693, 895}},
    {"CommentToWindowEndBeforeValue", "{\n\"k\" // value to follow\n}", nullptr, kEndOfToken, {303, 536, 730, 932}},
    {"NoOpeningDelimiter", "{\n\"k\" 1\n}", nullptr, kEndOfToken, {313, 546, 740, 942}},
    {"WindowEndsBehindOpening", "{\n\"k\" \"<\n}", nullptr, kEndOfToken, {327, 560, 754, 956}},
    {"OnlyBlanksToWindowEnd", nullptr, "   ", kEndOfToken, {339, 570, 764, 0}},
    {"LineFeedInValue", nullptr, "\n1>\"", "Parser::Bad values !", {348, 579, 773, 974}},
    {"CommentInValue", nullptr, "// 1>\"", "Parser::Bad values !", {348, 579, 773, 974}},
    {"NotANumber", nullptr, "x>\"", "Parser::Bad values in token !", {355, 586, 780, 0}},
    // Only a blank ends the first two numbers of a vector, so the scan for
    // the third runs past the closing delimiter.
    {"VectorOfTwoNumbers", "{\n\"k\" \"<1 2>\"\n}", nullptr, kEndOfToken, {366, 0, 0, 0}},
    {"VectorSeparatedByTabs", "{\n\"k\" \"<1\t2\t3>\"\n}", nullptr, kEndOfToken, {366, 0, 0, 0}},
    {"WindowEndsInLastNumber", nullptr, "1", kEndOfToken, {385, 599, 793, 967}},
    {"WindowEndsInString", "{\n\"k\" \"<some text\n}", nullptr, kEndOfToken, {0, 0, 0, 967}},
    {"BlanksToWindowEndAfterNumber", nullptr, "1   ", kEndOfToken, {398, 612, 806, 0}},
    {"ExtraNumber", nullptr, "1 1>\"", "Parser::Syntax error !", {409, 623, 817, 0}},
    {"FlagTwo", nullptr, "2>\"", "Parser::Invalid value [0 or 1 only] !", {0, 0, 824, 0}},
    {"FlagMinusOne", nullptr, "-1>\"", "Parser::Invalid value [0 or 1 only] !", {0, 0, 824, 0}},
};

void PrintTo(const CheckRow& row, std::ostream* out) { *out << row.name; }

std::string blockText(const CheckRow& row, Reader reader) {
  if (row.block != nullptr) return row.block;
  const std::string before = reader == Reader::kVector ? "1 2 " : "";
  return "{\n\"k\" \"<" + before + row.value + "\n}";
}

class ParserCheckTest : public ::testing::TestWithParam<CheckRow> {
 protected:
  ScratchDir dir;
};

TEST_P(ParserCheckTest, RequiredKeyEndsTheProgramWithTextAndCheckNumber) {
  const CheckRow& row = GetParam();
  for (int r = 0; r < 4; ++r) {
    if (row.codes[r] == 0) continue;
    SCOPED_TRACE(readerName(kReaders[r]));
    const ExactBlock block(blockText(row, kReaders[r]));
    const std::string message = fatalMessageOf([&] { givesZeroResult(kReaders[r], "\"k\"", 1, block); });
    EXPECT_EQ(message, checkMessage(row.text, row.codes[r]));
  }
}

TEST_P(ParserCheckTest, OptionalKeyGivesTheZeroResultSilently) {
  const CheckRow& row = GetParam();
  for (int r = 0; r < 4; ++r) {
    if (row.codes[r] == 0) continue;
    SCOPED_TRACE(readerName(kReaders[r]));
    const ExactBlock block(blockText(row, kReaders[r]));
    // Any value other than 1 means optional.
    for (int required : {0, 2, -1}) {
      FatalTrap trap;  // a fatal error would throw and fail the test
      EXPECT_TRUE(givesZeroResult(kReaders[r], "\"k\"", required, block)) << "required " << required;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("program.log"));
}

INSTANTIATE_TEST_SUITE_P(Checks, ParserCheckTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.name); });

}  // namespace
