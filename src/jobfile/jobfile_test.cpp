#include "jobfile/jobfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/report.h"
#include "json/json_reader.h"

namespace kestrow {
namespace {

namespace fs = std::filesystem;

std::string fixture_dir() {
  const char* root = std::getenv("KESTROW_SOURCE_DIR");
  std::string here = __FILE__;
  std::string base = root != nullptr ? std::string(root) : here.substr(0, here.rfind('/')) + "/../..";
  return base + "/tests/fixtures/jobfile";
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> member_names(const JsonObject* o) {
  std::vector<std::string> names;
  for (size_t i = 0; i < json_object_count(o); ++i) names.emplace_back(json_object_name_at(o, i));
  return names;
}

TEST(JobFilePaths, PanelJobFileStaysBesideTheInput) {
  struct Case {
    std::string input;
    const char* output;  // nullptr: no panel job file
  } cases[] = {
      {"board.gbrjob", "panel_board.gbrjob"},
      {"C:\\jobs\\board.gbrjob", "C:\\jobs\\panel_board.gbrjob"},
      {"jobs/board.gbrjob", "jobs/panel_board.gbrjob"},
      {"../up/x.gbrjob", "../up/panel_x.gbrjob"},
      {"a/b\\c.gbrjob", "a/b\\panel_c.gbrjob"},
      {"/abs/dir/", "/abs/dir/panel_"},
      {std::string(253, 'd') + "/a", nullptr},  // would have to be cut
      {std::string(252, 'd') + "/a", nullptr},
      {std::string(251, 'd') + "/a", "<251 d>/panel_a"},  // exactly 259
  };
  for (const Case& c : cases) {
    std::optional<std::string> output = jobfile_panel_path(c.input);
    if (c.output == nullptr) {
      EXPECT_FALSE(output) << c.input;
    } else if (std::string(c.output) == "<251 d>/panel_a") {
      ASSERT_TRUE(output);
      EXPECT_EQ(*output, std::string(251, 'd') + "/panel_a");
    } else {
      EXPECT_EQ(output.value_or("<none>"), c.output) << c.input;
    }
  }
  EXPECT_EQ(jobfile_base_name("gerber\\board.drl"), "board.drl");
  EXPECT_EQ(jobfile_base_name("gerber/board.drl"), "board.drl");
  EXPECT_EQ(jobfile_base_name("board.drl"), "board.drl");
}

// Runs each test in a scratch copy of the fixtures, as the working directory the job's paths are
// relative to.
class JobFileTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    dir_ = fs::path(testing::TempDir()) / ("jobfile_test_" + std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "jobs");
    for (const auto& entry : fs::directory_iterator(fixture_dir()))
      fs::copy(entry.path(), dir_ / entry.path().filename());
    fs::current_path(dir_);
    set_report_capture(&messages_);
  }
  void TearDown() override {
    set_report_capture(nullptr);
    free_layer_files();
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }

  // The panel job file as a tree.
  JsonPtr read_job(const std::string& path) { return JsonPtr(json_read_file(path.c_str())); }

  fs::path saved_;
  fs::path dir_;
  std::string messages_;
};

TEST_F(JobFileTest, RecognisesJobFilesByTheirStartAndFileList) {
  struct Case {
    std::string bytes;
    bool job;
  } cases[] = {
      {"{\n  \"header\" :{}, \"FilesAttributes\": []}", true},  // blanks and letter case are ignored
      {"{\"Header\":{}, \"filesattributes\": []}", false},      // but not in the file list's name
      {"{\r\n\t\"HEADER\"\t:{}, \"FilesAttributes\": []}", true},
      {"{\"Header\":{},\"FilesAttributes\":[{\"Path\":\"a\"}]}", true},
      {"{\"Header\":{}, /* listed below */ \"FilesAttributes\":[]}", true},
      {"\xEF\xBB\xBF{\"Header\":{},\"FilesAttributes\":[]}", false},  // the mark's bytes count
      {"{\"Header\":{},\"FilesAttributes\":{}}", false},
      {"{\"Header\":{}}", false},
      {"{\"GeneralSpecs\":{},\"Header\":{},\"FilesAttributes\":[]}", false},
      {"{\"Header\":{},\"FilesAttributes\":[],", false},  // not a document
      {"", false},
  };
  for (const Case& c : cases) {
    write_bytes("test.gbrjob", c.bytes);
    EXPECT_EQ(jobfile_is_job_file("test.gbrjob"), c.job) << c.bytes;
  }
  EXPECT_TRUE(jobfile_is_job_file("board.gbrjob"));
  EXPECT_FALSE(jobfile_is_job_file("board-F_Cu.gtl"));
  EXPECT_FALSE(jobfile_is_job_file("missing.gbrjob"));
  EXPECT_FALSE(jobfile_is_job_file("jobs"));
}

TEST_F(JobFileTest, LoadsEveryListedFileWithItsFunction) {
  ASSERT_TRUE(jobfile_load("board.gbrjob"));
  ASSERT_EQ(layer_file_count(), 4u);
  const LayerFile* paste = find_layer_file("board-F_Paste.gtp");
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->type, FileGerber);
  const LayerFile* drill = find_layer_file("board-NPTH.drl");
  ASSERT_NE(drill, nullptr);
  EXPECT_EQ(drill->type, FileDrill);
  EXPECT_EQ(drill->file_function.value_or("<none>"), "NonPlated,1,2,NPTH");
  EXPECT_EQ(messages_, "");
}

TEST_F(JobFileTest, LoadFailsWithoutFilesAndStopsAtTheFirstFailedLoad) {
  write_bytes("empty.gbrjob", "{\"Header\":{},\"FilesAttributes\":[]}");
  EXPECT_FALSE(jobfile_load("empty.gbrjob"));
  EXPECT_FALSE(jobfile_load("missing.gbrjob"));

  write_bytes("broken.gbrjob",
              R"({"Header":{},"FilesAttributes":[{"Path":"nowhere.gtl"},{"Path":"board-F_Cu.gtl"}]})");
  EXPECT_FALSE(jobfile_load("broken.gbrjob"));
  EXPECT_EQ(find_layer_file("board-F_Cu.gtl"), nullptr);
  EXPECT_NE(messages_.find("nowhere.gtl"), std::string::npos);

  // Without a "FileFunction" the file gets an empty function, which its own attribute may still replace.
  write_bytes("plain.gtl", "%FSLAX46Y46*%\n%MOMM*%\nD10*\nM02*\n");
  write_bytes(
      "bare.gbrjob",
      R"({"Header":{},"FilesAttributes":[{"Path":"plain.gtl"},{"Path":"board-F_Cu.gtl","FileFunction":7}]})");
  ASSERT_TRUE(jobfile_load("bare.gbrjob"));
  EXPECT_EQ(find_layer_file("plain.gtl")->file_function.value_or("<none>"), "");
  EXPECT_EQ(find_layer_file("board-F_Cu.gtl")->file_function.value_or("<none>"), "Copper,L1,Top");

  // A file function is cut to 127 bytes.
  write_bytes("plain.gbr", "%FSLAX46Y46*%\n%MOMM*%\nD10*\nM02*\n");
  write_bytes("long.gbrjob", R"({"Header":{},"FilesAttributes":[{"Path":"plain.gbr","FileFunction":")" +
                                 std::string(200, 'f') + "\"}]}");
  ASSERT_TRUE(jobfile_load("long.gbrjob"));
  EXPECT_EQ(find_layer_file("plain.gbr")->file_function.value_or("<none>"), std::string(127, 'f'));
}

TEST_F(JobFileTest, PanelJobFileFollowsTheRun) {
  const std::string input = read_bytes("board.gbrjob");
  JsonPtr original(json_read_text(input.c_str()));
  ASSERT_TRUE(jobfile_load("board.gbrjob"));

  std::string job_path = "stale";
  ASSERT_TRUE(jobfile_prepare_output(job_path, "board.gbrjob"));
  EXPECT_EQ(job_path, "panel_board.gbrjob");
  JsonPtr job = read_job(job_path);
  JsonObject* top = json_as_object(job.get());
  JsonObject* software = json_object_find_path_object(top, "Header.GenerationSoftware");
  EXPECT_EQ(member_names(software), (std::vector<std::string>{"Vendor", "Application", "Version"}));
  EXPECT_STREQ(json_object_find_string(software, "Vendor"), "Morvanta");
  EXPECT_STREQ(json_object_find_string(software, "Application"), "Kestrower");
  EXPECT_EQ(json_object_find_number(software, "Version"), 0.4);

  ASSERT_TRUE(jobfile_set_panel_size(job_path, 3, 2, PointMM{164, 76.4}));
  std::string text = read_bytes(job_path);
  EXPECT_NE(text.find("            \"Version\": 0.40000000000000002,\n"), std::string::npos);
  EXPECT_NE(text.find("            \"Comment\": \"Panel: 3 x 2\"\n"), std::string::npos);
  EXPECT_NE(text.find("            \"X\": 164,\n            \"Y\": 76.400000000000006\n"), std::string::npos);

  // Each panel file replaces its entry; a layer the job does not list gets a new entry at the end.
  for (size_t i = 0; i < layer_file_count(); ++i) {
    const LayerFile& layer = *layer_file_at(i);
    ASSERT_TRUE(jobfile_add_file(job_path, "panel_" + layer.name, layer));
  }
  LayerFile extra;
  extra.name = "gerber\\board-B_Cu.gbl";
  extra.file_function = "Copper,L2,Bot";
  ASSERT_TRUE(jobfile_add_file(job_path, "panel_board-B_Cu.gbl", extra));

  job = read_job(job_path);
  top = json_as_object(job.get());
  EXPECT_EQ(member_names(top), member_names(json_as_object(original.get())));
  for (const char* untouched :
       {"DesignRules", "MaterialStackup", "GeneralSpecs.ProjectId", "Header.CreationDate"}) {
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
  for (size_t i = 0; i < 5; ++i) {
    JsonObject* entry = json_array_at_object(files, i);
    EXPECT_STREQ(json_object_find_string(entry, "Path"), expected[i].path);
    EXPECT_STREQ(json_object_find_string(entry, "FileFormat"), expected[i].format);
    EXPECT_STREQ(json_object_find_string(entry, "FileFunction"), expected[i].function);
    if (i < 4) {
      EXPECT_EQ(member_names(entry),
                (std::vector<std::string>{"Path", "FileFunction", "FilePolarity", "FileFormat"}));
    } else {
      EXPECT_EQ(member_names(entry), (std::vector<std::string>{"Path", "FileFormat", "FileFunction"}));
    }
  }
  EXPECT_EQ(read_bytes("board.gbrjob"), input);  // the input job file is never written
}

TEST_F(JobFileTest, PanelJobFileGoesBesideAJobInAnotherDirectory) {
  fs::copy("board.gbrjob", "jobs/board.gbrjob");
  std::string job_path;
  ASSERT_TRUE(jobfile_prepare_output(job_path, "jobs/board.gbrjob"));
  EXPECT_EQ(job_path, "jobs/panel_board.gbrjob");
  EXPECT_TRUE(fs::exists("jobs/panel_board.gbrjob"));
  EXPECT_FALSE(fs::exists("panel_board.gbrjob"));
}

TEST_F(JobFileTest, SparseDocumentsAreWrittenWithoutInventedMembers) {
  write_bytes("sparse.gbrjob",
              R"({"Header":{"Part":"Single"},"FilesAttributes":[{"Path":"gerber\\board.drl"}]})");
  std::string job_path;
  ASSERT_TRUE(jobfile_prepare_output(job_path, "sparse.gbrjob"));
  ASSERT_TRUE(jobfile_set_panel_size(job_path, 1, 1, PointMM{10, 10}));
  LayerFile drill;
  drill.name = "board.drl";
  drill.type = FileDrill;
  ASSERT_TRUE(jobfile_add_file(job_path, "panel_board.drl", drill));
  EXPECT_EQ(read_bytes(job_path),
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
  ASSERT_TRUE(jobfile_prepare_output(job_path, "short.gbrjob"));
  JsonPtr job = read_job(job_path);
  EXPECT_EQ(
      member_names(json_object_find_path_object(json_as_object(job.get()), "Header.GenerationSoftware")),
      (std::vector<std::string>{"Application", "Vendor", "Version"}));
}

TEST_F(JobFileTest, FailedUpdatesLeaveThePanelJobFileAlone) {
  std::string job_path = "stale";
  EXPECT_FALSE(jobfile_prepare_output(job_path, "missing.gbrjob"));
  EXPECT_EQ(job_path, "");
  EXPECT_FALSE(jobfile_prepare_output(job_path, "no/such/dir/board.gbrjob"));
  // The panel job file cannot be written: no job path, so no later updates.
  fs::create_directory("readonly");
  fs::copy("board.gbrjob", "readonly/board.gbrjob");
  fs::create_directory("readonly/panel_board.gbrjob");  // a directory where the file should go
  EXPECT_FALSE(jobfile_prepare_output(job_path, "readonly/board.gbrjob"));
  EXPECT_EQ(job_path, "");

  LayerFile layer;
  layer.name = "board-F_Cu.gtl";
  EXPECT_FALSE(jobfile_set_panel_size("missing.gbrjob", 1, 1, PointMM{1, 1}));
  EXPECT_FALSE(jobfile_add_file("missing.gbrjob", "panel_x", layer));
  EXPECT_FALSE(fs::exists("missing.gbrjob"));

  write_bytes("panel_bad.gbrjob", "{\"Header\":");
  EXPECT_FALSE(jobfile_add_file("panel_bad.gbrjob", "panel_x", layer));
  EXPECT_EQ(read_bytes("panel_bad.gbrjob"), "{\"Header\":");

  // A file function that is not UTF-8 cannot be stored: the entry keeps its old one.
  ASSERT_TRUE(jobfile_prepare_output(job_path, "board.gbrjob"));
  layer.file_function = "Copper,\xFF";
  ASSERT_TRUE(jobfile_add_file(job_path, "panel_board-F_Cu.gtl", layer));
  JsonPtr job = read_job(job_path);
  JsonObject* entry =
      json_array_at_object(json_object_find_array(json_as_object(job.get()), "FilesAttributes"), 0);
  EXPECT_STREQ(json_object_find_string(entry, "Path"), "panel_board-F_Cu.gtl");
  EXPECT_STREQ(json_object_find_string(entry, "FileFunction"), "Copper,L1,Top");
}

}  // namespace
}  // namespace kestrow
