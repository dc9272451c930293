#include "excellon/excellon_load.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "excellon/excellon_file.h"
#include "excellon/excellon_test_files.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {
namespace {

struct ExcellonLoadTest : ::testing::Test {
  LayerStore store;
  std::string messages;
  // Unique per process: test programs of other builds may run at the same time in the same folder.
  std::string scratch = ::testing::TempDir() + "kestrow_excellon_load_" + std::to_string(::getpid()) + ".drl";
  ReportCapture capture{messages};
  void TearDown() override { std::remove(scratch.c_str()); }
  const std::string& write(const std::string& bytes) {
    std::FILE* f = std::fopen(scratch.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return scratch;
  }
};

// Comment lines of 100 bytes and one shorter, `size` bytes in all (at least 4).
std::string comments(size_t size) {
  std::string text;
  while (size - text.size() > 104) text += ";" + std::string(97, 'c') + "\r\n";
  return text + ";" + std::string(size - text.size() - 3, 'c') + "\r\n";
}

// `count` comment lines of 64 bytes each, line end included.
std::string lines_of_64(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += ";" + std::string(61, 'c') + "\r\n";
  return text;
}

TEST_F(ExcellonLoadTest, RecognisesDrillFilesByTheirFirstStatement) {
  struct Case {
    std::string bytes;
    bool drill;
  } cases[] = {
      {"M48   \r\nMETRIC\r\n", true},
      {"\r\n; comment\r\n;another\r\n  M48\r\n", true},
      // What older tools write before "M48", or instead of it.
      {"%\r\nM48\r\n", true},
      {"INCH,TZ\r\n%\r\nM48\r\n", true},
      {"G90\r\nM72\r\nT01C0.0320\r\n", true},
      {"%\nT01C0.0197\nT02C0.0236\n%\nT01\nX7003Y2682\n", true},
      {"%\nT01\nX7003Y2682\nM30\n", true},  // holes alone, in a file with a drill extension
      {"M72,LZ\nT1\n", true},
      {"%\nG04 a Gerber comment*\n", false},
      {"Ref,Val,PosX,PosY\nR1,10k,1.0,2.0\n", false},
      {"M48X\r\n", false},
      {"G04 a Gerber file*\r\n%FSLAX36Y36*%\r\n", false},
      {"; only comments\r\n", false},
      // The file is read in pieces: a statement may straddle the boundary of two.
      {comments(4095) + "M48\r\n", true},
      {comments(4094) + "M48X\r\n", false},
      {comments(4093) + "M48\r", true},
      {comments(4000) + "\r\n" + std::string(5000, ' ') + "M48", true},
      // Pieces that all end between two lines.
      {lines_of_64(3 * 4096 / 64) + "M48\r\n", true},
      {lines_of_64(3 * 4096 / 64) + "G04*\r\n", false},
      {";" + std::string(300, 'c') + "\r\nM48\r\n", false},  // the rest of a long comment is a statement
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(excellon_is_drill_file(write(c.bytes)), c.drill) << c.bytes.size();
  EXPECT_FALSE(excellon_is_drill_file(scratch + ".missing"));
  // Holes without any header make a drill file only under a drill file's name.
  std::string other = ::testing::TempDir() + "kestrow_holes.pos";
  std::FILE* f = std::fopen(other.c_str(), "wb");
  std::fputs("T01\nX7003Y2682\n", f);
  std::fclose(f);
  EXPECT_FALSE(excellon_is_drill_file(other));
  // An NC program ("%" or "G90", tool selections and hits) is a drill file whatever its name.
  f = std::fopen(other.c_str(), "wb");
  std::fputs("%\nG90\nT01\nX+7003Y2682\nM30\n", f);
  std::fclose(f);
  EXPECT_TRUE(excellon_is_drill_file(other));
  std::remove(other.c_str());
  EXPECT_EQ(messages, "");
}

TEST_F(ExcellonLoadTest, LoadsTrimmedLinesHeaderAndAttributeFunction) {
  std::string path = drill_fixture("decimal_metric_pth.drl");
  // The file's own attribute wins over the function the caller passes.
  ASSERT_TRUE(excellon_load(store, path, std::string("NonPlated,1,2,NPTH")));
  LayerFile* file = store.at(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->type, FileType::Drill);
  EXPECT_EQ(file->name, path);
  EXPECT_EQ(file->file_function, "Plated,1,2,PTH");
  EXPECT_EQ(file->header_count, 13u);
  EXPECT_EQ(file->lines[12].text, "%");
  EXPECT_EQ(file->lines.size(), 27u);
  for (const LayerLine& line : file->lines) {
    EXPECT_FALSE(line.text.empty());
    EXPECT_FALSE(is_blank(line.text.back())) << line.text;
  }
}

TEST_F(ExcellonLoadTest, HeaderCountsUpToTheFirstEndOfHeader) {
  struct Case {
    std::string bytes;
    size_t lines;
    size_t header;
  } cases[] = {
      {"M48\r\n%\r\nT1\r\nX1.0Y1.0\r\n", 4, 2},
      {"M48\nMETRIC\nT1C0.3\nM95\nT1\n%\nX1.0Y1.0\n", 7, 4},  // a later "%" is body
      {"M48\nMETRIC\nT1C0.3\n", 3, 3},                        // no end of header: all header
      {"M48\nMETRIC\nT1C0.3\nT1\nX1.0Y1.0\n", 5, 3},          // no end of header: up to the first hole
      // A "%" in front of "M48" or after a unit line does not end the header; the last one before the
      // first tool selection does.
      {"%\nM48\nM72\nT01C0.0240\n%\nT01\nX16910Y10810\n", 7, 5},
      {"INCH,TZ\n%\nM48\nM72\nT01C0.0200\n%\nT01\nX7536Y4995\n", 8, 6},
      {"M48\n   \n\n M95  \nM30\n", 3, 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(excellon_load(store, write(c.bytes), std::nullopt));
    LayerFile* file = store.at(store.size() - 1);
    EXPECT_EQ(file->lines.size(), c.lines) << c.bytes;
    EXPECT_EQ(file->header_count, c.header) << c.bytes;
  }
}

TEST_F(ExcellonLoadTest, FunctionComesFromAttributeCallerCommentsNameThenPlated) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> caller;
    std::optional<std::string> function;
    FunctionSource source;
  };
  const std::string plain = "M48\nINCH\nT1C0.1\n%\nT1\nX1.0Y1.0\nM30\n";
  const Case cases[] = {
      // An empty text from a job file entry stays empty: no later rule is applied.
      {"a-npth.drl", plain, std::string(), "", FunctionSource::JobFile},
      {"b.drl", "M48\n; #@! TF.FileFunction,NonPlated,1,2,NPTH\n%\n", "Plated,1,2,PTH", "NonPlated,1,2,NPTH",
       FunctionSource::Attribute},
      {"b2.drl", "M48\n;TYPE=NON_PLATED\n%\n", "Plated,1,2,PTH", "Plated,1,2,PTH", FunctionSource::JobFile},
      {"c-npth.drl", "M48\n;TYPE=PLATED\nINCH\n%\n", std::nullopt, "Plated,*,PTH", FunctionSource::PlatingComment},
      {"d.drl", "M48\n; TYPE=NON_PLATED\nINCH\n%\n", std::nullopt, "NonPlated,*,NPTH", FunctionSource::PlatingComment},
      // Both kinds in one file: it is the board's plated drill file.
      {"e.txt", "M48\n;TYPE=PLATED\nT1C0.1\n;TYPE=NON_PLATED\nT2C0.2\n%\n", std::nullopt, "Plated,*,PTH",
       FunctionSource::PlatingComment},
      {"f-NPTH.drl", plain, std::nullopt, "NonPlated,*,NPTH", FunctionSource::Name},
      {"g.unplated-drill.cnc", plain, std::nullopt, "NonPlated,*,NPTH", FunctionSource::Name},
      {"h.NPT", plain, std::nullopt, "NonPlated,*,NPTH", FunctionSource::Name},
      {"i.drd", plain, std::nullopt, "Plated,*,PTH", FunctionSource::Assumed},
      {"board_nplt.drl", plain, std::nullopt, "NonPlated,*,NPTH", FunctionSource::Name},  // Zuken
      {"board_plt.drl", plain, std::nullopt, "Plated,*,PTH", FunctionSource::Name},
  };
  for (const Case& c : cases) {
    std::string path = ::testing::TempDir() + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    ASSERT_TRUE(excellon_load(store, path, c.caller));
    std::remove(path.c_str());
    LayerFile* file = store.at(store.size() - 1);
    EXPECT_EQ(file->file_function, c.function) << c.name;
    EXPECT_EQ(file->function_source, c.source) << c.name;
  }
}

TEST_F(ExcellonLoadTest, MissingFileIsAnError) {
  EXPECT_FALSE(excellon_load(store, "no/such/file.drl", std::nullopt));
  EXPECT_EQ(messages, "ERROR: Failed to open Excellon file 'no/such/file.drl': No such file or directory.\n");
  EXPECT_EQ(store.size(), 0u);
}

TEST(DrillFunctionFromName, NameRules) {
  struct Case {
    const char* path;
    const char* function;  // nullptr: none
  } cases[] = {
      {"C:\\work\\board-pth.drl", "Plated,*,PTH"},
      {"C:\\work\\depth.drl", nullptr},  // "pth" after a letter
      {"pth.drl", nullptr},              // "pth" at the very start
      {"board_PTH.DRL", "Plated,*,PTH"},
      {"board-NPTH.drl", "NonPlated,*,NPTH"},
      {"NonPlated.drl", "NonPlated,*,NPTH"},
      {"x\\non-plated-holes.txt", "NonPlated,*,NPTH"},
      {"x\\Non_Plated.txt", "NonPlated,*,NPTH"},
      {"depth-pth.drl", nullptr},  // only the first "pth" is looked at
      {"board.drl", nullptr},
  };
  for (const Case& c : cases) {
    auto function = drill_function_from_name(c.path);
    if (c.function == nullptr) {
      EXPECT_EQ(function, std::nullopt) << c.path;
    } else {
      EXPECT_EQ(function, c.function) << c.path;
    }
  }
}

TEST(DrillFunctionAttribute, TakesTheTextAfterTheAttributeName) {
  EXPECT_EQ(drill_function_attribute("; #@! TF.FileFunction,NonPlated,1,2,NPTH"), "NonPlated,1,2,NPTH");
  EXPECT_EQ(drill_function_attribute("; #@!    TF.FileFunctionPlated"), "Plated");
  EXPECT_EQ(drill_function_attribute("; #@! TF.FileFunction"), "");
  EXPECT_EQ(drill_function_attribute("; #@! TA.AperFunction,Plated,PTH,ViaDrill"), std::nullopt);
  EXPECT_EQ(drill_function_attribute(";#@! TF.FileFunction,Plated"), std::nullopt);
}

}  // namespace
}  // namespace kestrow
