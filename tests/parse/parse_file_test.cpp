// SPDX-License-Identifier: GPL-2.0-or-later
// Reading data files whole for the readers, and the callers' file-level
// fatal messages.
#include <string>

#include "core/alloc_tracker.h"
#include "parse_test_util.h"

namespace {

// Writes small files into a scratch folder and reads them back through Parser::readTextFile,
// comparing status, bytes and the allocation tracker's total. A successful read hands the caller a
// buffer to release with freeTextFile, while the failed reads here leave the text pointer null.
// The last test reads no file and checks only how a fatal message is put together.
class TextFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
};

TEST_F(TextFileTest, ReadsTheWholeFileWithAZeroByteBehind) {
  const std::string content = "{\r\n\"k\" \"<1>\"\r\n}";  // no text translation
  writeWholeFile("scene.txt", content);
  const int before = memoryWasted();
  Parser::TextFile file;
  ASSERT_EQ(Parser::readTextFile("scene.txt", &file), Parser::FileStatus::kRead);
  // The 15 bytes include both carriage returns; a read that translated line ends would report 13.
  ASSERT_EQ(file.length, static_cast<int>(content.size()));
  EXPECT_EQ(std::string(file.text, file.length), content);
  EXPECT_EQ(file.text[file.length], '\0');
  // The closing zero is tracked too, so 15 bytes of content cost 16.
  EXPECT_EQ(memoryWasted() - before, file.length + 1);
  Parser::freeTextFile(&file);
  EXPECT_EQ(file.text, nullptr);
  EXPECT_EQ(memoryWasted(), before);
}

TEST_F(TextFileTest, ResolvesNamesIgnoringCase) {
  writeWholeFile("Layout.MX", "{}");
  Parser::TextFile file;
  ASSERT_EQ(Parser::readTextFile("layout.mx", &file), Parser::FileStatus::kRead);
  EXPECT_EQ(std::string(file.text), "{}");
  Parser::freeTextFile(&file);
}

TEST_F(TextFileTest, MissingAndEmptyFilesAreReportedToTheCaller) {
  Parser::TextFile file;
  EXPECT_EQ(Parser::readTextFile("missing.txt", &file), Parser::FileStatus::kCannotOpen);
  EXPECT_EQ(file.text, nullptr);
  writeWholeFile("empty.txt", "");
  // An existing file without bytes counts as a read error, not as a read of length 0.
  EXPECT_EQ(Parser::readTextFile("empty.txt", &file), Parser::FileStatus::kReadError);
  EXPECT_EQ(file.text, nullptr);
  EXPECT_EQ(file.length, 0);
}

TEST_F(TextFileTest, CallersReportFileFailuresInTheReadersFormat) {
  EXPECT_EQ(fatalMessageOf([] { PARSER_FATAL("Parser::Cannot open file !", 1074); }),
            " Parser::Cannot open file ! -- line 1074 ");
}

}  // namespace
