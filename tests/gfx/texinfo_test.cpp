// SPDX-License-Identifier: GPL-2.0-or-later
// Texinfo files: the exact block format, reading rules and safe appends.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/log.h"
#include "gfx/material.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Gives the bytes writeTexinfo produces for one record, so that other tests can compare files with
// the writer's own output. The text goes through block.tex in the current folder; "wb" empties
// that file on each call, and it has to be closed before it is read, since stdio may still hold
// part of the text in its buffer.
std::string blockOf(const TexInfo& record) {
  FILE* f = std::fopen("block.tex", "wb");
  writeTexinfo(f, record);
  std::fclose(f);
  return readWholeFile("block.tex");
}

// A block with the required keys and whatever `extra` adds.
std::string block(const std::string& name, const std::string& extra) {
  // The extra text must be whole "Key" "<value>" pairs. The closing newline lets blocks be joined
  // with + into a file of several. DestAlpha is GL_ONE here while a default material has
  // GL_ONE_MINUS_SRC_ALPHA, so a test can tell a value that was read from one that was left alone.
  return "{ \"MatName\" \"<" + name + ">\" \"SourceAlpha\" \"<GL_SRC_ALPHA>\" \"DestAlpha\" \"<GL_ONE>\"" +
         " \"AlphaCalc\" \"<TEX_SOLID>\" " + extra + "\n}\n";
}

// Stands in for the platform's folder check and answers no whatever the path.
bool noFolderWritable(const char*) { return false; }

class TexinfoTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so the relative file names below start from a
  // fresh folder every time.
  ScratchDir dir;
};

TEST_F(TexinfoTest, DefaultMaterialWritesExactlyTheseBytes) {
  Material m;
  std::strcpy(m.MatName, "Steel");
  // Spacing and line breaks are part of the format. Flags that are 0 and empty map names get no
  // line at all, while the animation values are written even for a material that is not animated.
  // Alpha goes out as the raw 0 it holds; turning 0 into 1 is left to the reader.
  const std::string expected =
      "\n\n { "
      "\n \"MatName\"     \"<Steel>\"  "
      "\n \"Repeat\"      \"<1>\"  "
      "\n \"MipMap\"      \"<1>\"  "
      "\n \"Ambient\"     \"<0.000000 0.000000 0.000000>\"  "
      "\n \"Diffuse\"     \"<0.000000 0.000000 0.000000>\"  "
      "\n \"Specular\"    \"<0.000000 0.000000 0.000000>\"  "
      "\n \"Alpha\"       \"<0.000000>\"  "
      "\n \"SourceAlpha\" \"<GL_SRC_ALPHA>\"  "
      "\n \"DestAlpha\"   \"<GL_ONE_MINUS_SRC_ALPHA>\"  "
      "\n \"AlphaCalc\"   \"<TEX_SOLID>\"  "
      "\n \"AnimType\"    \"<TEX_ANIM_LINEAR>\"  "
      "\n"
      "\n \"BaseRotAxis\"    \"<0.000000 0.000000 0.000000>\"  "
      "\n \"BaseRotAngle\"   \"<0.000000>\"  "
      "\n \"DeltaRotAxis\"   \"<0.000000 0.000000 0.000000>\"  "
      "\n \"DeltaRotAngle\"  \"<0.000000>\"  "
      "\n \"BaseScale\"      \"<0.000000 0.000000 0.000000>\"  "
      "\n \"DeltaScale\"     \"<0.000000 0.000000 0.000000>\"  "
      "\n \"BaseTrans\"      \"<0.000000 0.000000 0.000000>\"  "
      "\n \"DeltaTrans\"     \"<0.000000 0.000000 0.000000>\"  "
      "\n \"FrameFactor\"    \"<0.000000>\"  "
      "\n } \n\n";
  EXPECT_EQ(blockOf(m), expected);
}

// A record that reading must not alter: colours lie within 0 to 1, Alpha is above 0 and below 1,
// BaseScale is not all zero, and Animated is 1 so that the transform values are read back at all.
TexInfo fullRecord() {
  Material m;
  std::strcpy(m.MatName, "Glass");
  std::strcpy(m.BaseName, "maps/glass.jpg");
  std::strcpy(m.EnviName, "maps/sky.gif");
  m.Textured = m.EnvMapped = m.Repeat = m.MipMap = m.WireFrame = m.Animated = m.EnvADD = 1;
  const float colours[3][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};
  std::memcpy(m.Ambient, colours[0], sizeof m.Ambient);
  std::memcpy(m.Diffuse, colours[1], sizeof m.Diffuse);
  std::memcpy(m.Specular, colours[2], sizeof m.Specular);
  m.Alpha = 0.25f;
  // Each of these two names is accepted on one side only: GL_DST_COLOR as a source and
  // GL_SRC_COLOR as a destination. UnknownNamesAreFatal tries them the other way round.
  m.SourceAlpha = GL_DST_COLOR;
  m.DestAlpha = GL_SRC_COLOR;
  m.AlphaCalc = TEX_CLRBLEND1;
  m.AnimType = TEX_ANIM_SINE;
  m.BaseRotAngle = 0.5f;
  m.DeltaRotAngle = -0.25f;
  // The text carries six decimals, and these values need no more, so they come back bit for bit.
  // BaseTrans, for example, becomes -1.5, -0.5, 0.5 and DeltaScale 0, 0.125, 0.25.
  for (int i = 0; i < 3; ++i) {
    m.BaseRotAxis[i] = 1.0f + i;
    m.DeltaRotAxis[i] = 0.5f * i;
    m.BaseScale[i] = 2.0f;
    m.DeltaScale[i] = 0.125f * i;
    m.BaseTrans[i] = -1.5f + i;
    m.DeltaTrans[i] = 0.75f;
  }
  m.FrameFactor = 0.0625f;
  return m;
}

TEST_F(TexinfoTest, WrittenBlocksReadBackAsTheSameRecord) {
  const TexInfo written = fullRecord();
  // The file is written and read under names that differ in case, so the round trip also needs the
  // lookup to ignore case.
  writeWholeFile("scene.TEX", blockOf(written));
  TexInfo read;
  ASSERT_EQ(readTexinfo("SCENE.tex", "Glass", &read), 1);
  EXPECT_STREQ(read.MatName, "Glass");
  EXPECT_STREQ(read.BaseName, written.BaseName);
  EXPECT_STREQ(read.EnviName, written.EnviName);
  // Compares the seven flags fullRecord sets as one run of ints starting at Textured. This depends
  // on their staying next to each other in TexInfo; a field put among them would shift what is
  // compared.
  EXPECT_EQ(std::memcmp(&read.Textured, &written.Textured, sizeof(int) * 7), 0);
  // Nine floats: Ambient, Diffuse and Specular, three each, again taken as neighbours in memory.
  EXPECT_EQ(std::memcmp(read.Ambient, written.Ambient, sizeof(float) * 9), 0);
  EXPECT_EQ(read.Alpha, written.Alpha);
  EXPECT_EQ(read.SourceAlpha, written.SourceAlpha);
  EXPECT_EQ(read.DestAlpha, written.DestAlpha);
  EXPECT_EQ(read.AlphaCalc, written.AlphaCalc);
  EXPECT_EQ(read.AnimType, written.AnimType);
  // The 21 floats are two angles, six vectors of three and FrameFactor: 2 + 18 + 1. A new
  // animation field means changing this count.
  EXPECT_EQ(std::memcmp(&read.BaseRotAngle, &written.BaseRotAngle, sizeof(float) * 21), 0);
}

TEST_F(TexinfoTest, ReadingNormalisesWhatItCannotKeep) {
  Material m;
  std::strcpy(m.MatName, "Odd");
  m.Textured = 0;
  m.WireFrame = 2;   // flags other than 1 are not written
  m.Ambient[0] = 1.5f;
  m.Ambient[1] = -0.5f;
  m.Alpha = 0.0f;
  m.Animated = 0;
  m.BaseTrans[0] = 9.0f;  // not read back when the block is not animated
  m.FrameFactor = 3.0f;   // read back always
  writeWholeFile("odd.tex", blockOf(m));
  TexInfo read;
  ASSERT_EQ(readTexinfo("odd.tex", "Odd", &read), 1);
  // The writer left the key out because the flag was 2, and a missing flag reads as 0.
  EXPECT_EQ(read.WireFrame, 0);
  EXPECT_EQ(read.Ambient[0], 1.0f);
  EXPECT_EQ(read.Ambient[1], 0.0f);
  EXPECT_EQ(read.Alpha, 1.0f);
  EXPECT_EQ(read.BaseTrans[0], 0.0f);
  EXPECT_EQ(read.FrameFactor, 3.0f);
}

TEST_F(TexinfoTest, ColoursAreClampedAndNotANumberIsZero) {
  // NaN compares false with both bounds, so a clamp made only of comparisons could let it through;
  // it has to come out as 0. Infinity is an ordinary value above the range and becomes 1.
  writeWholeFile("colours.tex", block("M", "\"Ambient\" \"<0.2 nan 1.5>\" \"Diffuse\" \"<-1 inf 0.5>\""));
  TexInfo read;
  ASSERT_EQ(readTexinfo("colours.tex", "M", &read), 1);
  const float ambient[3] = {0.2f, 0.0f, 1.0f}, diffuse[3] = {0.0f, 1.0f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(read.Ambient[i], ambient[i]) << i;
    EXPECT_FLOAT_EQ(read.Diffuse[i], diffuse[i]) << i;
  }
}

TEST_F(TexinfoTest, AlphaAndScaleRules) {
  struct Case {
    const char* extra;
    float alpha;
    float scale;
  };
  // Alpha is kept only when above 0 and at most 1; anything else becomes 1. BaseScale matters only
  // in animated blocks: all zero or absent, it becomes 1, but one non-zero component keeps the
  // whole vector, so "<0 2 0>" still has 0 in the first place.
  const Case cases[] = {
      {"", 1.0f, 0.0f},
      {"\"Alpha\" \"<0>\"", 1.0f, 0.0f},
      {"\"Alpha\" \"<1.5>\"", 1.0f, 0.0f},
      {"\"Alpha\" \"<-2>\"", 1.0f, 0.0f},
      {"\"Alpha\" \"<nan>\"", 1.0f, 0.0f},  // not a number is out of range too
      {"\"Alpha\" \"<0.3>\"", 0.3f, 0.0f},
      {"\"Animated\" \"<1>\" \"BaseScale\" \"<0 0 0>\"", 1.0f, 1.0f},
      {"\"Animated\" \"<1>\"", 1.0f, 1.0f},
      {"\"Animated\" \"<1>\" \"BaseScale\" \"<0 2 0>\"", 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    writeWholeFile("rules.tex", block("M", c.extra));
    TexInfo read;
    ASSERT_EQ(readTexinfo("rules.tex", "M", &read), 1) << c.extra;
    EXPECT_FLOAT_EQ(read.Alpha, c.alpha) << c.extra;
    EXPECT_FLOAT_EQ(read.BaseScale[0], c.scale) << c.extra;
    // None of the blocks has an AnimType key, so this is the value used when it is absent.
    EXPECT_EQ(read.AnimType, TEX_ANIM_LINEAR);
  }
}

TEST_F(TexinfoTest, LastMatchingBlockWinsAndAnEmptyNameTakesTheLastBlock) {
  // The brace inside the // line must not open a block. The different Alpha values show which
  // block was taken: A has 0.1 and then 0.3, and the last block in the file has 0.4.
  writeWholeFile("two.tex", block("A", "\"Alpha\" \"<0.1>\"") + "// a note {\n" + block("B", "\"Alpha\" \"<0.2>\"") +
                                block("A", "\"Alpha\" \"<0.3>\"") + block("C", "\"Alpha\" \"<0.4>\""));
  TexInfo read;
  ASSERT_EQ(readTexinfo("two.tex", "A", &read), 1);
  EXPECT_FLOAT_EQ(read.Alpha, 0.3f);
  ASSERT_EQ(readTexinfo("two.tex", "", &read), 1);
  EXPECT_FLOAT_EQ(read.Alpha, 0.4f);
  // The name comes back empty, not as C, so the record doesn't tell which block supplied its
  // values.
  EXPECT_STREQ(read.MatName, "");
  EXPECT_EQ(readTexinfo("two.tex", "a", &read), 0);  // names are case-sensitive
  // A missing file and an empty one give 0, the same as a name that isn't found; none of these is
  // fatal.
  EXPECT_EQ(readTexinfo("none.tex", "A", &read), 0);
  writeWholeFile("empty.tex", "");
  EXPECT_EQ(readTexinfo("empty.tex", "A", &read), 0);
}

// The message names the file, the key's line and the name it does not take.
TEST_F(TexinfoTest, UnknownNamesAreFatal) {
  // Each text has a single bad name, so there is only one possible message. TEX_SOLIDS begins with
  // a valid name, which shows that the whole word has to match.
  const struct {
    const char* text;
    const char* where;
  } bad[] = {
      {"{ \"MatName\" \"<M>\" \"SourceAlpha\" \"<GL_SRC_COLOR>\" \"DestAlpha\" \"<GL_ONE>\" \"AlphaCalc\" \"<TEX_SOLID>\" }",
       "bad.tex, line 1: key \"SourceAlpha\": GL_SRC_COLOR is not a name it takes"},
      {"{ \"MatName\" \"<M>\"\n \"SourceAlpha\" \"<GL_ONE>\"\n \"DestAlpha\" \"<GL_DST_COLOR>\" \"AlphaCalc\" \"<TEX_SOLID>\" }",
       "bad.tex, line 3: key \"DestAlpha\": GL_DST_COLOR is not a name it takes"},
      {"{ \"MatName\" \"<M>\" \"SourceAlpha\" \"<GL_ONE>\" \"DestAlpha\" \"<GL_ONE>\" \"AlphaCalc\" \"<TEX_SOLIDS>\" }",
       "bad.tex, line 1: key \"AlphaCalc\": TEX_SOLIDS is not a name it takes"},
      {"{ \"MatName\" \"<M>\" \"SourceAlpha\" \"<GL_ONE>\" \"DestAlpha\" \"<GL_ONE>\" \"AlphaCalc\" \"<TEX_SOLID>\" "
       "\"AnimType\" \"<TEX_ANIM_BOUNCE>\" }",
       "bad.tex, line 1: key \"AnimType\": TEX_ANIM_BOUNCE is not a name it takes"},
  };
  // While the trap exists, a fatal error arrives as a FatalExit exception, which lets the test
  // read its message and go on.
  FatalTrap trap;
  for (const auto& c : bad) {
    writeWholeFile("bad.tex", c.text);
    TexInfo read;
    try {
      readTexinfo("bad.tex", "M", &read);
      // Reached only if the reader returned. ADD_FAILURE, unlike FAIL, lets the remaining cases
      // run.
      ADD_FAILURE() << c.text;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, std::string("Bad value !\n") + c.where) << c.text;
    }
  }
}

TEST_F(TexinfoTest, MissingRequiredKeysAreTheReadersFatalErrors) {
  FatalTrap trap;
  // DestAlpha and AlphaCalc are both absent. The check below looks only for the general wording,
  // not for which key is reported first.
  writeWholeFile("req.tex", "{ \"MatName\" \"<M>\" \"Textured\" \"<1>\" \"SourceAlpha\" \"<GL_ONE>\" }");
  TexInfo read;
  try {
    readTexinfo("req.tex", "M", &read);
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_NE(e.message.find("Parser::Key not found !"), std::string::npos) << e.message;
  }
}

TEST_F(TexinfoTest, SyncReadsThenAppendsOnlyWhatIsMissing) {
  const std::string existing = "// hand-written notes, kept as they are\n" + block("Known", "\"Alpha\" \"<0.5>\"");
  writeWholeFile("scene.tex", existing);
  Material known;
  std::strcpy(known.MatName, "Known");
  // Mode 2 reads the material's block into it; mode 1 appends a block if the file has none under
  // that name.
  known.syncTexinfo("scene.tex", 2);
  EXPECT_FLOAT_EQ(known.Alpha, 0.5f);
  EXPECT_STREQ(known.MatName, "Known");
  EXPECT_EQ(known.DestAlpha, static_cast<unsigned>(GL_ONE));
  known.syncTexinfo("scene.tex", 1);
  EXPECT_EQ(readWholeFile("scene.tex"), existing);  // described already: untouched

  Material fresh;
  std::strcpy(fresh.MatName, "Fresh");
  fresh.Alpha = 0.75f;
  fresh.syncTexinfo("scene.tex", 2);  // nothing to read: unchanged
  EXPECT_FLOAT_EQ(fresh.Alpha, 0.75f);
  // Must find scene.tex despite the case and append there, not start a second file.
  fresh.syncTexinfo("SCENE.TEX", 1);
  const std::string after = readWholeFile("scene.tex");
  // Split at the old length: the first part must be the old bytes untouched, the rest exactly one
  // new block.
  EXPECT_EQ(after.substr(0, existing.size()), existing);
  EXPECT_EQ(after.substr(existing.size()), blockOf(fresh));
  TexInfo read;
  ASSERT_EQ(readTexinfo("scene.tex", "Fresh", &read), 1);
  EXPECT_FLOAT_EQ(read.Alpha, 0.75f);

  Material created;
  std::strcpy(created.MatName, "New");
  created.syncTexinfo("new.tex", 1);  // a missing file is created
  EXPECT_EQ(readWholeFile("new.tex"), blockOf(created));
}

// An installed show may sit where nobody can write (as root in a test
// nothing is read-only, so the folder check is told what to answer).
TEST_F(TexinfoTest, InAReadOnlyFolderNothingIsAppendedAndTheMaterialKeepsItsValues) {
  // The message count at the end relies on a log that holds this test's messages only.
  restartLog();
  platform::setFolderWritableCheck(noFolderWritable);
  const std::string existing = block("Known", "\"Alpha\" \"<0.5>\"");
  writeWholeFile("scene.tex", existing);

  Material known;
  std::strcpy(known.MatName, "Known");
  known.syncTexinfo("scene.tex", 2);
  EXPECT_FLOAT_EQ(known.Alpha, 0.5f) << "reading is not writing";
  known.syncTexinfo("scene.tex", 1);

  Material fresh;
  std::strcpy(fresh.MatName, "Fresh");
  fresh.Alpha = 0.75f;
  fresh.syncTexinfo("SCENE.TEX", 2);
  fresh.syncTexinfo("SCENE.TEX", 1);
  Material created;
  std::strcpy(created.MatName, "New");
  created.syncTexinfo("new.tex", 1);
  // The replaced check would otherwise stay in force for later tests; nullptr takes it out again.
  platform::setFolderWritableCheck(nullptr);

  EXPECT_FLOAT_EQ(fresh.Alpha, 0.75f);
  EXPECT_EQ(fresh.Repeat, 1);
  EXPECT_EQ(readWholeFile("scene.tex"), existing);
  struct stat st;
  EXPECT_NE(stat("new.tex", &st), 0) << "no file is made";
  const std::string log = readWholeFile("program.log");
  // Two messages, from the mode 1 calls for Fresh and New. Known is already described, so there
  // was nothing to save, and the mode 2 calls only read.
  EXPECT_EQ(countOccurrences(log, "\n PROGRAM: -- Texinfo file "), 2) << log;
  EXPECT_NE(log.find("\n PROGRAM: -- Texinfo file SCENE.TEX is in a read-only folder: Fresh not saved there, "
                     "its defaults used "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\n PROGRAM: -- Texinfo file new.tex is in a read-only folder: New not saved there, "
                     "its defaults used "),
            std::string::npos)
      << log;
  restartLog();
}

TEST_F(TexinfoTest, ABlockThatDoesNotFitLeavesTheFileAsItWasAndTheMaterialItsValues) {
  restartLog();
  // Long enough that the log, small and written under the same limit, fits.
  const std::string existing = "// " + std::string(8000, 'x') + "\n" + block("Known", "\"Alpha\" \"<0.5>\"");
  writeWholeFile("scene.tex", existing);
  struct Case {
    const char* path;
    long room;  // bytes the disk takes beyond the file's present end
  };
  // With no room the append fails at its first byte. With 100 bytes part of the block, which is
  // longer than that, can reach the disk before the failure and has to be taken back.
  for (const Case& c : {Case{"scene.tex", 0}, Case{"scene.tex", 100}, Case{"new.tex", 0}, Case{"new.tex", 100}}) {
    SCOPED_TRACE(std::string(c.path) + " with room for " + std::to_string(c.room));
    const std::string before = c.path == std::string("scene.tex") ? existing : "";
    Material fresh;
    std::strcpy(fresh.MatName, "Fresh");
    fresh.Alpha = 0.75f;
    {
      // The limit holds only within these braces, so the checks after them run without it.
      FileSizeLimit full(static_cast<long>(before.size()) + c.room);
      fresh.syncTexinfo(c.path, 2);
      fresh.syncTexinfo(c.path, 1);
    }
    EXPECT_FLOAT_EQ(fresh.Alpha, 0.75f) << c.path;
    if (before.empty()) {
      struct stat st;
      EXPECT_NE(stat(c.path, &st), 0) << c.path << ": the file the append made is gone again";
    } else {
      EXPECT_EQ(readWholeFile(c.path), before) << c.room;
    }
  }
  const std::string log = readWholeFile("program.log");
  // One message for each of the two scene.tex cases. The text in brackets is the system's wording
  // for a write past the file size limit.
  EXPECT_EQ(countOccurrences(log, "\n PROGRAM: -- Texinfo file scene.tex could not be written (File too large): "
                                  "Fresh not saved there, its defaults used "),
            2)
      << log;
  // (The log cannot say the same of new.tex: it is larger than that limit.)
  // With room again the same append goes through, after the old bytes.
  Material fresh;
  std::strcpy(fresh.MatName, "Fresh");
  fresh.syncTexinfo("scene.tex", 1);
  // Also shows that the two failed appends left nothing behind between the old bytes and the new
  // block.
  EXPECT_EQ(readWholeFile("scene.tex"), existing + blockOf(fresh));
  restartLog();
}

// Opening the file is another matter: a folder or a named pipe in its
// place, or a folder that is not there, is a fault of the show.
TEST_F(TexinfoTest, WhereTheFolderIsWritableAFileThatCannotBeOpenedStaysFatal) {
  FatalTrap trap;
  mkdir("folder.tex", 0700);  // a folder where the file should be
  // Opening a pipe just for writing normally waits until something reads from it, so this case
  // must end in the error rather than hang.
  mkfifo("pipe.tex", 0600);
  for (const char* path : {"folder.tex", "nowhere/scene.tex", "pipe.tex"}) {
    Material m;
    std::strcpy(m.MatName, "M");
    try {
      m.syncTexinfo(path, 1);
      ADD_FAILURE() << path;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Cannot open texinfo file for update !") << path;
    }
  }
}

TEST_F(TexinfoTest, DummyMaterialIsDescribedLikeAnyOther) {
  Material m;
  // Both values differ from the dummy's, so the checks below show that resetToDummy overwrites
  // them.
  m.Textured = 1;
  m.Alpha = 0.2f;
  m.resetToDummy();
  EXPECT_STREQ(m.MatName, "__DUMMY_DUMMY__");
  EXPECT_EQ(m.Textured, 0);
  EXPECT_FLOAT_EQ(m.Alpha, 1.0f);
  EXPECT_FLOAT_EQ(m.Diffuse[1], 0.5f);
  EXPECT_FLOAT_EQ(m.Specular[2], 0.7f);
  m.syncTexinfo("d.tex", 1);
  TexInfo read;
  EXPECT_EQ(readTexinfo("d.tex", "__DUMMY_DUMMY__", &read), 1);
}

TEST_F(TexinfoTest, FrameLists) {
  // The frame count is rounded to the nearest whole number, so 2.6 means three frames, Frame0 to
  // Frame2.
  writeWholeFile("anim.ANI", "{ \"MatFrames\" \"<2.6>\" \"Frame0\" \"<a.bmp>\" \"Frame1\" \"<b.bmp>\" "
                             "\"Frame2\" \"<c.bmp>\" }");
  int count = 0;
  char** names = readMatFrames("ANIM.ani", &count);
  ASSERT_NE(names, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(names[2], "c.bmp");
  // The list belongs to the caller and is released with the count it was returned with.
  freeMatFrames(names, count);
  EXPECT_EQ(readMatFrames("none.ani", &count), nullptr);

  FatalTrap trap;
  // 0.4 rounds to 0 and 2049 is one too many. The values no int can hold (inf, 1e30, nan) need
  // refusing before any conversion, since converting them to int is undefined in C++.
  for (const char* frames : {"0.4", "2049", "-3", "inf", "1e30", "nan"}) {
    writeWholeFile("bad.ani", std::string("{ \"MatFrames\" \"<") + frames + ">\" \"Frame0\" \"<a.bmp>\" }");
    try {
      readMatFrames("bad.ani", &count);
      ADD_FAILURE() << frames;
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.message, "Bad value !\nbad.ani, line 1: key \"MatFrames\" must be 1 to 2048") << frames;
    }
  }
  // Two frames are promised and Frame1 is absent: this is fatal, not a shorter list.
  writeWholeFile("short.ani", "{ \"MatFrames\" \"<2>\" \"Frame0\" \"<a.bmp>\" }");
  try {
    readMatFrames("short.ani", &count);
    ADD_FAILURE();
  } catch (const FatalExit& e) {
    EXPECT_NE(e.message.find("Key not found"), std::string::npos);
  }
}

}  // namespace
