/*
 * Tests for the job-file functions, in the order a run uses them: naming the panel job file,
 * checking listed paths, recognising an input as a job file, loading the layers it lists, and
 * building the panel job file in memory. The pure path functions run as plain tests. The rest use
 * JobFileTest, which copies the fixture folder into a fresh scratch folder and makes it the
 * working directory, so relative paths resolve there and no test can change the fixtures. Reported
 * warnings and errors land in `messages_`, which the tests clear and then compare with the exact
 * expected text.
 */
#include "jobfile/jobfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "excellon/excellon_file.h"
#include "gerber/gerber_file.h"
#include "json/json_reader.h"
#include "layers/report.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

// The fixture folder is under KESTROW_SOURCE_DIR when that is set, else two levels above this
// source file's folder as __FILE__ names it, e.g. "/k/src/jobfile/jobfile_test.cpp" gives
// "/k/src/jobfile/../../tests/fixtures/jobfile".
std::string fixture_dir() {
  const char* root = std::getenv("KESTROW_SOURCE_DIR");
  std::string here = __FILE__;
  std::string base = root != nullptr ? std::string(root) : here.substr(0, here.rfind('/')) + "/../..";
  return base + "/tests/fixtures/jobfile";
}

// Reads the whole file in binary mode, so line endings and a byte-order mark come back unchanged
// for byte-exact comparison.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Binary mode, replacing any earlier content, so the cases control every byte, including BOMs and
// CR LF.
void write_bytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Member names in their stored order, so tests can check that the order of an input document is
// kept and where new members go.
std::vector<std::string> member_names(const JsonObject* o) {
  std::vector<std::string> names;
  for (size_t i = 0; i < json_object_count(o); ++i) names.emplace_back(json_object_name_at(o, i));
  return names;
}

// The name is "panel_" plus the part after the last '/' or '\', so the folder is dropped. 253 'j's
// give 6 + 253 = 259 = kMaxJobPath and are kept; 254 would give 260, so there is no panel job
// file.
TEST(JobFilePaths, PanelJobFileLandsInTheWorkingDirectory) {
  struct Case {
    std::string input;
    std::optional<std::string> output;  // nothing: no panel job file
  } cases[] = {
      {"board.gbrjob", "panel_board.gbrjob"},
      {"C:\\jobs\\board.gbrjob", "panel_board.gbrjob"},
      {"jobs/board.gbrjob", "panel_board.gbrjob"},
      {"../up/x.gbrjob", "panel_x.gbrjob"},
      {"a/b\\c.gbrjob", "panel_c.gbrjob"},
      {"dir/" + std::string(254, 'j'), std::nullopt},                      // would have to be cut
      {"dir/" + std::string(253, 'j'), "panel_" + std::string(253, 'j')},  // exactly 259
  };
  for (const Case& c : cases) EXPECT_EQ(jobfile_panel_path(c.input), c.output) << c.input;
}

// A ".." part counts only when it climbs above the start. "a/.." returns to the start, "..foo" is
// a plain name, and "c:x.gtl" leaves because a drive letter comes first, as "\" does in a share
// path.
TEST(JobFilePaths, ListedPathsThatLeaveTheJobFolder) {
  struct Case {
    const char* listed;
    bool leaves;
  } cases[] = {
      {"board.gtl", false},
      {"gerber/board.gtl", false},
      {"gerber\\board.gtl", false},
      {"./board.gtl", false},
      {"a/../board.gtl", false},
      {"a/b/../../board.gtl", false},
      {"a//b.gtl", false},
      {"..foo.gtl", false},
      {"", false},
      {"../board.gtl", true},
      {"..\\board.gtl", true},
      {"a/../../board.gtl", true},
      {"./../board.gtl", true},
      {"/etc/passwd", true},
      {"\\\\server\\share\\x.gtl", true},
      {"C:\\Users\\me\\x.gtl", true},
      {"c:x.gtl", true},
      {"a/..", false},
      {"..", true},
  };
  for (const Case& c : cases) EXPECT_EQ(jobfile_path_leaves_folder(c.listed), c.leaves) << c.listed;
}

// Runs each test in a scratch copy of the fixtures, as the working directory the job's paths are
// relative to.
class JobFileTest : public testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so every test starts with an empty store.
  LayerStore store;
  // The random suffix keeps concurrent runs apart. remove_all clears a leftover folder of that
  // name, and "jobs" exists for the tests that place a job file below the working directory.
  void SetUp() override {
    saved_ = fs::current_path();
    dir_ = fs::path(testing::TempDir()) / ("jobfile_test_" + std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "jobs");
    for (const auto& entry : fs::directory_iterator(fixture_dir()))
      fs::copy(entry.path(), dir_ / entry.path().filename());
    // From here on, every relative path in a test, including the job file paths, points into the
    // scratch copy.
    fs::current_path(dir_);
  }
  // The old working directory is restored first, so the folder being removed is no longer the
  // current one.
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }

  // The panel job file as a tree, read back from the bytes it would be written with.
  JsonPtr parse(const PanelJob& panel) { return JsonPtr(json_read_text(jobfile_text(panel).value_or("").c_str())); }

  fs::path saved_;
  fs::path dir_;
  // It is declared before `capture_`, because members are built in declaration order and the
  // capture is handed this string when it is built.
  std::string messages_;
  ReportCapture capture_{messages_};
};

// Each case writes one file and checks both the result and the exact message. In the "TEST.GBRJOB"
// case the 32 characters up to the "[" are read, so the end of the file is met at column 33.
// Member names match case-sensitively, so "filesattributes" gives NotLayer.
TEST_F(JobFileTest, RecognisesJobFilesAndReportsBrokenOnes) {
  using enum JobFileCheck;
  struct Case {
    const char* name;
    std::string bytes;
    JobFileCheck check;
    const char* message;  // the error, for a broken one
  } cases[] = {
      {"test.gbrjob", "{\n  \"header\" :{}, \"FilesAttributes\": []}", JobFile, ""},
      {"test.json", "{\"GeneralSpecs\":{},\"Header\":{},\"FilesAttributes\":[]}", JobFile, ""},
      {"test.gbrjob", "\xEF\xBB\xBF{\"Header\":{},\"FilesAttributes\":[]}", JobFile, ""},
      {"test.txt", "\xEF\xBB\xBF\r\n  {\"FilesAttributes\":[]}", JobFile, ""},
      {"test.gbrjob", "{\"Header\":{}, /* listed below */ \"FilesAttributes\":[]}", JobFile, ""},
      {"test.gtl", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n", NotJobFile, ""},
      {"test.drl", "", NotJobFile, ""},
      {"test.x", "{\"Header\":{},\n \"FilesAttributes\":[],\n,}", Broken,
       "ERROR: File 'test.x' is not a valid job file: JSON error at line 3, column 1: expected a member name in "
       "double quotes, found ','.\n"},
      {"TEST.GBRJOB", "{\"Header\":{},\"FilesAttributes\":[", Broken,
       "ERROR: File 'TEST.GBRJOB' is not a valid job file: JSON error at line 1, column 33: expected a value "
       "(an object, an array, a string, a number, true, false or null), found the end of the file.\n"},
      {"test.gbrjob", "G04 not JSON*\n", Broken,
       "ERROR: File 'test.gbrjob' is not a valid job file: JSON error at line 1, column 1: expected a value "
       "(an object, an array, a string, a number, true, false or null), found 'G'.\n"},
      {"test.gbrjob", "{\"Header\":{},\"filesattributes\":[]}", NotLayer,
       "WARNING: File 'test.gbrjob' is JSON without a \"FilesAttributes\" list, not a layer: it is left out.\n"},
      {"test.gbrjob", "{\"Header\":{},\"FilesAttributes\":{}}", Broken,
       "ERROR: File 'test.gbrjob' is JSON but not a job file: it has no \"FilesAttributes\" list.\n"},
  };
  // Each case's file is removed afterwards, so a later case that reuses the name sees only its own
  // bytes.
  for (const Case& c : cases) {
    write_bytes(c.name, c.bytes);
    messages_.clear();
    EXPECT_EQ(jobfile_check(c.name), c.check) << c.bytes;
    EXPECT_EQ(messages_, c.message) << c.bytes;
    fs::remove(c.name);
  }
  // The fixture job file is recognised, a Gerber layer is not, and a missing job file is
  // NotJobFile with no message; reporting that is left to the loader.
  messages_.clear();
  EXPECT_EQ(jobfile_check("board.gbrjob"), JobFile);
  EXPECT_EQ(jobfile_check("board-F_Cu.gtl"), NotJobFile);
  EXPECT_EQ(jobfile_check("missing.gbrjob"), NotJobFile);  // the loader says it cannot be opened
  EXPECT_EQ(messages_, "");
}

// The fixture job lists four files. The drill file takes its function, "NonPlated,1,2,NPTH", from
// its job entry.
TEST_F(JobFileTest, LoadsEveryListedFileWithItsFunction) {
  ASSERT_TRUE(jobfile_load(store, "board.gbrjob"));
  ASSERT_EQ(store.size(), 4u);
  const LayerFile* paste = store.find("board-F_Paste.gtp");
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->type, FileType::Gerber);
  const LayerFile* drill = store.find("board-NPTH.drl");
  ASSERT_NE(drill, nullptr);
  EXPECT_EQ(drill->type, FileType::Drill);
  EXPECT_EQ(drill->file_function.value_or("<none>"), "NonPlated,1,2,NPTH");
  EXPECT_EQ(messages_, "");
}

// A layer already in the store gives one warning and is skipped, yet the load still succeeds, and
// the store keeps 4 files rather than 6.
TEST_F(JobFileTest, AListedFileNamedBeforeTheJobFileIsSkipped) {
  // As `kestrow board/*` names them: the layers first, then the job file that lists them again.
  ASSERT_TRUE(load_gerber_file(store, "board-F_Cu.gtl", std::nullopt));
  ASSERT_TRUE(excellon_load(store, "board-NPTH.drl", std::nullopt));
  ASSERT_TRUE(jobfile_load(store, "board.gbrjob"));
  EXPECT_EQ(store.size(), 4u);
  EXPECT_EQ(messages_,
            "WARNING: File 'board-F_Cu.gtl' is included multiple times, it is skipped.\n"
            "WARNING: File 'board-NPTH.drl' is included multiple times, it is skipped.\n");
  EXPECT_NE(store.find("board-F_Paste.gtp"), nullptr);
}

// An empty list and a missing job file both fail.
TEST_F(JobFileTest, LoadFailsWithoutFilesAndStopsAtTheFirstFailedLoad) {
  write_bytes("empty.gbrjob", "{\"Header\":{},\"FilesAttributes\":[]}");
  EXPECT_FALSE(jobfile_load(store, "empty.gbrjob"));
  EXPECT_FALSE(jobfile_load(store, "missing.gbrjob"));

  // The first entry cannot be loaded, so loading stops there and the second entry, which exists,
  // never reaches the store.
  write_bytes("broken.gbrjob", R"({"Header":{},"FilesAttributes":[{"Path":"nowhere.gtl"},{"Path":"board-F_Cu.gtl"}]})");
  EXPECT_FALSE(jobfile_load(store, "broken.gbrjob"));
  EXPECT_EQ(store.find("board-F_Cu.gtl"), nullptr);
  EXPECT_NE(messages_.find("nowhere.gtl"), std::string::npos);

  // Without a "FileFunction" the file gets an empty function, which its own attribute may still replace.
  write_bytes("plain.gtl", "%FSLAX46Y46*%\n%MOMM*%\nD10*\nM02*\n");
  // A numeric FileFunction (7) is not taken from the entry, and the result matches the file's own
  // "Copper,L1,Top". The store is shared across these loads, so every file here has a new name to
  // avoid the duplicate warning.
  write_bytes("bare.gbrjob",
              R"({"Header":{},"FilesAttributes":[{"Path":"plain.gtl"},{"Path":"board-F_Cu.gtl","FileFunction":7}]})");
  ASSERT_TRUE(jobfile_load(store, "bare.gbrjob"));
  EXPECT_EQ(store.find("plain.gtl")->file_function.value_or("<none>"), "");
  EXPECT_EQ(store.find("board-F_Cu.gtl")->file_function.value_or("<none>"), "Copper,L1,Top");

  // A file function is cut to 127 bytes.
  write_bytes("plain.gbr", "%FSLAX46Y46*%\n%MOMM*%\nD10*\nM02*\n");
  // 200 bytes of function go in and only 127 are kept.
  write_bytes("long.gbrjob", R"({"Header":{},"FilesAttributes":[{"Path":"plain.gbr","FileFunction":")" +
                                 std::string(200, 'f') + "\"}]}");
  ASSERT_TRUE(jobfile_load(store, "long.gbrjob"));
  EXPECT_EQ(store.find("plain.gbr")->file_function.value_or("<none>"), std::string(127, 'f'));
}

// "sub/top.gtl" is resolved against "jobs/", the job file's folder, and the layer is stored under
// the joined name "jobs/sub/top.gtl".
TEST_F(JobFileTest, ListedFilesAreFoundBesideTheJobFileOnly) {
  fs::create_directories("jobs/sub");
  fs::copy("board-F_Cu.gtl", "jobs/sub/top.gtl");
  write_bytes("jobs/job.gbrjob", R"({"Header":{},"FilesAttributes":[{"Path":"sub/top.gtl"}]})");
  ASSERT_TRUE(jobfile_load(store, "jobs/job.gbrjob"));
  EXPECT_NE(store.find("jobs/sub/top.gtl"), nullptr);

  // A file only in the working directory is not taken from there.
  fs::copy("board-NPTH.drl", "here.drl");
  // "here.drl" exists in the working directory but not in "jobs/", so the load fails with the
  // not-in-folder error.
  write_bytes("jobs/job.gbrjob", R"({"Header":{},"FilesAttributes":[{"Path":"here.drl"}]})");
  messages_.clear();
  EXPECT_FALSE(jobfile_load(store, "jobs/job.gbrjob"));
  EXPECT_EQ(messages_, "ERROR: Job file 'jobs/job.gbrjob' lists 'here.drl', which is not in the job file's folder.\n");

  // The first entry loads silently into the fresh store. The second climbs out with "..", is
  // refused before it is read, and fails the load.
  write_bytes("jobs/evil.gbrjob",
              R"({"Header":{},"FilesAttributes":[{"Path":"sub/top.gtl"},{"Path":"../board-F_Cu.gtl"}]})");
  LayerStore fresh;  // the store above holds sub/top.gtl already
  std::swap(store, fresh);
  messages_.clear();
  EXPECT_FALSE(jobfile_load(store, "jobs/evil.gbrjob"));
  EXPECT_EQ(messages_,
            "ERROR: Job file 'jobs/evil.gbrjob' lists '../board-F_Cu.gtl', which lies outside the job file's "
            "folder; it is not read.\n");
}

// `original` is parsed from the untouched input so the panel document can be compared with it
// member by member.
TEST_F(JobFileTest, PanelJobFileFollowsTheRun) {
  const std::string input = read_bytes("board.gbrjob");
  JsonPtr original(json_read_text(input.c_str()));
  ASSERT_TRUE(jobfile_load(store, "board.gbrjob"));

  PanelJob panel;
  panel.name = "stale";
  // The earlier "stale" name is replaced. GenerationSoftware is rewritten with exactly Vendor,
  // Application and Version, in that order.
  ASSERT_TRUE(jobfile_prepare_output(panel, "board.gbrjob"));
  EXPECT_EQ(panel.name, "panel_board.gbrjob");
  JsonPtr job = parse(panel);
  JsonObject* top = json_as_object(job.get());
  JsonObject* software = json_object_find_path_object(top, "Header.GenerationSoftware");
  EXPECT_EQ(member_names(software), (std::vector<std::string>{"Vendor", "Application", "Version"}));
  EXPECT_STREQ(json_object_find_string(software, "Vendor"), "Morvanta");
  EXPECT_STREQ(json_object_find_string(software, "Application"), "Kestrower");
  EXPECT_EQ(json_object_find_number(software, "Version"), 0.4);

  // Numbers are written with enough digits to read back exactly: 0.4 appears as
  // 0.40000000000000002 and 76.4 as 76.400000000000006, while the whole 164 stays "164". Twelve
  // spaces is three levels of four-space indentation.
  jobfile_set_panel_size(panel, 3, 2, PointMM{164, 76.4});
  std::string text = jobfile_text(panel).value_or("");
  EXPECT_NE(text.find("            \"Version\": 0.40000000000000002,\n"), std::string::npos);
  EXPECT_NE(text.find("            \"Comment\": \"Panel: 3 x 2\"\n"), std::string::npos);
  EXPECT_NE(text.find("            \"X\": 164,\n            \"Y\": 76.400000000000006\n"), std::string::npos);

  // Each panel file replaces its entry; a layer the job does not list gets a new entry at the end.
  for (size_t i = 0; i < store.size(); ++i) {
    const LayerFile& layer = *store.at(i);
    jobfile_add_file(panel, "panel_" + layer.name, layer);
  }
  // The name of this layer matches no listed entry, so it is appended after the four existing
  // ones.
  LayerFile extra;
  extra.name = "gerber\\board-B_Cu.gbl";
  extra.file_function = "Copper,L2,Bot";
  jobfile_add_file(panel, "panel_board-B_Cu.gbl", extra);

  job = parse(panel);
  top = json_as_object(job.get());
  // Adding files keeps the top-level members and their order, and the members named below stay
  // equal to the input's.
  EXPECT_EQ(member_names(top), member_names(json_as_object(original.get())));
  for (const char* untouched : {"DesignRules", "MaterialStackup", "GeneralSpecs.ProjectId", "Header.CreationDate"}) {
    EXPECT_EQ(json_equal(json_object_find_path(top, untouched),
                         json_object_find_path(json_as_object(original.get()), untouched)),
              1)
        << untouched;
  }
  JsonArray* files = json_object_find_array(top, "FilesAttributes");
  ASSERT_EQ(json_array_count(files), 5u);
  struct Entry {
    const char* path;
    const char* format;
    const char* function;
  } expected[] = {
      {"panel_board-F_Cu.gtl", "Gerber", "Copper,L1,Top"},
      {"panel_board-F_Paste.gtp", "Gerber", "Paste,Top"},  // the file's own attribute wins
      {"panel_board-Edge_Cuts.gm1", "Gerber", "Profile,NP"},
      {"panel_board-NPTH.drl", "NC", "NonPlated,1,2,NPTH"},
      {"panel_board-B_Cu.gbl", "Gerber", "Copper,L2,Bot"},
  };
  // Replaced entries keep the member order of the input. The appended one is built as Path,
  // FileFormat, FileFunction.
  for (size_t i = 0; i < 5; ++i) {
    JsonObject* entry = json_array_at_object(files, i);
    EXPECT_STREQ(json_object_find_string(entry, "Path"), expected[i].path);
    EXPECT_STREQ(json_object_find_string(entry, "FileFormat"), expected[i].format);
    EXPECT_STREQ(json_object_find_string(entry, "FileFunction"), expected[i].function);
    if (i < 4) {
      EXPECT_EQ(member_names(entry), (std::vector<std::string>{"Path", "FileFunction", "FilePolarity", "FileFormat"}));
    } else {
      EXPECT_EQ(member_names(entry), (std::vector<std::string>{"Path", "FileFormat", "FileFunction"}));
    }
  }
  // Only the panel document changes; the input job file's bytes stay the same.
  EXPECT_EQ(read_bytes("board.gbrjob"), input);  // the input job file is never written
}

// With no GenerationSoftware and no size members in the input, none are added. The listed
// "gerber\board.drl" is not taken as the entry for the layer named "board.drl", so a new entry is
// appended. The layer has no file function, so that entry has no FileFunction member.
TEST_F(JobFileTest, SparseDocumentsAreWrittenWithoutInventedMembers) {
  write_bytes("sparse.gbrjob", R"({"Header":{"Part":"Single"},"FilesAttributes":[{"Path":"gerber\\board.drl"}]})");
  PanelJob panel;
  ASSERT_TRUE(jobfile_prepare_output(panel, "sparse.gbrjob"));
  jobfile_set_panel_size(panel, 1, 1, PointMM{10, 10});
  LayerFile drill;
  drill.name = "board.drl";
  drill.type = FileType::Drill;
  jobfile_add_file(panel, "panel_board.drl", drill);
  EXPECT_EQ(jobfile_text(panel).value_or("<none>"),
            "{\n"
            "    \"Header\": {\n"
            "        \"Part\": \"Single\"\n"
            "    },\n"
            "    \"FilesAttributes\": [\n"
            "        {\n"
            "            \"Path\": \"gerber\\\\board.drl\"\n"
            "        },\n"
            "        {\n"
            "            \"Path\": \"panel_board.drl\",\n"
            "            \"FileFormat\": \"NC\"\n"
            "        }\n"
            "    ]\n"
            "}");

  // A "GenerationSoftware" without "Version" gets it appended last.
  write_bytes("short.gbrjob",
              R"({"Header":{"GenerationSoftware":{"Application":"x","Vendor":"y"}},"FilesAttributes":[]})");
  // Preparing again replaces the earlier document. A GenerationSoftware that lacks Version keeps
  // its own member order and gets Version last.
  ASSERT_TRUE(jobfile_prepare_output(panel, "short.gbrjob"));
  JsonPtr job = parse(panel);
  EXPECT_EQ(member_names(json_object_find_path_object(json_as_object(job.get()), "Header.GenerationSoftware")),
            (std::vector<std::string>{"Application", "Vendor", "Version"}));
}

// An input that is missing or does not parse gives false, an empty name and no document, whatever
// the job held before.
TEST_F(JobFileTest, NoPanelJobFileWithoutAReadableInput) {
  PanelJob panel;
  panel.name = "stale";
  EXPECT_FALSE(jobfile_prepare_output(panel, "missing.gbrjob"));
  EXPECT_EQ(panel.name, "");
  EXPECT_EQ(panel.document, nullptr);
  write_bytes("bad.gbrjob", "{\"Header\":");
  EXPECT_FALSE(jobfile_prepare_output(panel, "bad.gbrjob"));

  // Updates of a job without a document change nothing and do not fail.
  LayerFile layer;
  layer.name = "board-F_Cu.gtl";
  // With no document, these calls return quietly and create none.
  jobfile_set_panel_size(panel, 1, 1, PointMM{1, 1});
  jobfile_add_file(panel, "panel_x", layer);
  EXPECT_EQ(panel.document, nullptr);

  // A file function that is not UTF-8 cannot be stored: the entry keeps its old one.
  ASSERT_TRUE(jobfile_prepare_output(panel, "board.gbrjob"));
  // The entry's Path is still updated, but the invalid function is dropped and the entry keeps
  // "Copper,L1,Top".
  layer.file_function = "Copper,\xFF";
  jobfile_add_file(panel, "panel_board-F_Cu.gtl", layer);
  JsonPtr job = parse(panel);
  JsonObject* entry = json_array_at_object(json_object_find_array(json_as_object(job.get()), "FilesAttributes"), 0);
  EXPECT_STREQ(json_object_find_string(entry, "Path"), "panel_board-F_Cu.gtl");
  EXPECT_STREQ(json_object_find_string(entry, "FileFunction"), "Copper,L1,Top");
}

}  // namespace
}  // namespace kestrow
