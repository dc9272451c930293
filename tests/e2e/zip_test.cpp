// Zip archives in and out: the example board read from an archive gives the panel its loose files give,
// "-zip" puts exactly the loose run's outputs into one archive (the same bytes every time), and archives
// that cannot be read safely end the run with nothing written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/kestrow_runner.h"
#include "support/zip_fixture.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;
using kestrow::FixtureMember;

const fs::path kExample = fs::path(KESTROW_SOURCE_DIR) / "examples" / "board";
const std::vector<std::string> kOptions = {"-grid", "3:2", "-label", "top:kestrow_example"};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The example board's files by name, in name order.
std::vector<std::pair<std::string, std::string>> example_files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(kExample)) {
    files.emplace_back(entry.path().filename().string(), read_file(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> with_options(std::vector<std::string> args) {
  args.insert(args.begin(), kOptions.begin(), kOptions.end());
  return args;
}

// Every file a run left in `dir` that starts with "panel", by name.
std::map<std::string, std::string> panel_files(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.files()) {
    if (name.starts_with("panel")) files[name] = dir.read(name);
  }
  return files;
}

TEST(ZipInput, TheExampleBoardZippedGivesThePanelOfItsLooseFiles) {
  const struct {
    const char* what;
    std::string folder;  // inside the archive
    bool job_file;       // the archive holds the job file; the loose run is given it, else every file
  } cases[] = {
      {"flat, with the job file", "", true},
      {"in a folder, with the job file", "board/", true},
      {"in a folder, without the job file", "gerber/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir loose;
    ScratchDir zipped;
    std::vector<FixtureMember> members;
    if (!c.folder.empty()) members.push_back({c.folder, ""});
    size_t files = 0;
    std::vector<std::string> loose_args;
    for (const auto& [name, bytes] : example_files()) {
      const bool job = name.ends_with(".gbrjob");
      if (job && !c.job_file) continue;
      loose.write(name, bytes);
      if (job || !c.job_file) loose_args.push_back(name);
      members.push_back({c.folder + name, bytes});
      ++files;
    }
    zipped.write("set.zip", kestrow::make_zip(members));
    const RunResult expected = loose.run(with_options(loose_args));
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    const RunResult got = zipped.run(with_options({"set.zip"}));
    ASSERT_EQ(got.exit_code, 0) << got.err;
    EXPECT_EQ(got.err, expected.err);
    EXPECT_TRUE(got.out.starts_with("Archive 'set.zip' holds " + std::to_string(files) + " files.\n")) << got.out;
    // The layer table names each member by archive and path.
    EXPECT_NE(got.out.find("set.zip:" + c.folder + "board.gtl"), std::string::npos) << got.out;
    const auto want = panel_files(loose);
    EXPECT_EQ(want.size(), c.job_file ? 10u : 9u);
    EXPECT_EQ(panel_files(zipped), want);
  }
}

TEST(ZipInput, MessagesNameMembersByArchiveAndPath) {
  ScratchDir dir;
  std::vector<FixtureMember> members;
  for (const auto& [name, bytes] : example_files()) members.push_back({"board/" + name, bytes});
  members.push_back({"board/notes.txt", "Order 10 panels.\n"});
  dir.write("set.zip", kestrow::make_zip(members));
  const RunResult r = dir.run(with_options({"set.zip"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("WARNING: File 'set.zip:board/notes.txt' is a text file, not a layer: it is left out.\n"),
            std::string::npos)
      << r.err;
}

// An archive holds a board set as it was exported, with its read-me, drawings and notes: those are left out,
// each with one line naming it, and the panel is the one of the layers alone. The same files named one by
// one end the run, all of them named, except the ones whose first bytes tell what they are.
TEST(ZipInput, OtherFilesOfTheSetAreLeftOut) {
  const std::vector<std::pair<std::string, std::string>> others = {
      {"README.txt", "This set was exported for the panel test.\n* 1.6 mm FR4\n"},
      {"drawing.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"},
      {"notes.bin", std::string("T\a\x02\x80T\x04\b\x80#", 9)},
  };
  std::vector<FixtureMember> members;
  for (const auto& [name, bytes] : example_files()) members.push_back({name, bytes});
  for (const auto& [name, bytes] : others) members.push_back({name, bytes});
  ScratchDir zipped;
  zipped.write("set.zip", kestrow::make_zip(members));
  RunResult z = zipped.run(with_options({"set.zip"}));
  EXPECT_EQ(z.exit_code, 0) << z.err;
  EXPECT_NE(z.err.find("WARNING: File 'set.zip:README.txt' is a text file, not a layer: it is left out.\n"),
            std::string::npos)
      << z.err;
  EXPECT_NE(z.err.find("WARNING: File 'set.zip:drawing.pdf' is a PDF document, not a layer: it is left out.\n"),
            std::string::npos)
      << z.err;
  EXPECT_NE(z.err.find("WARNING: File 'set.zip:notes.bin' is data of an unknown kind, not a layer: it is left out.\n"),
            std::string::npos)
      << z.err;
  ScratchDir loose;
  for (const auto& [name, bytes] : example_files()) loose.write(name, bytes);
  RunResult l = loose.run(with_options({"board.gbrjob"}));
  ASSERT_EQ(l.exit_code, 0) << l.err;
  EXPECT_EQ(panel_files(zipped), panel_files(loose));

  std::vector<std::string> args = {"board.gbrjob"};
  for (const auto& [name, bytes] : others) {
    loose.write(name, bytes);
    args.push_back(name);
  }
  RunResult named = loose.run(with_options(args));
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_NE(named.err.find("ERROR: File 'README.txt' is neither a Gerber file nor a drill file"), std::string::npos)
      << named.err;
  EXPECT_NE(named.err.find("WARNING: File 'drawing.pdf' is a PDF document, not a layer: it is left out.\n"),
            std::string::npos)
      << named.err;
  EXPECT_NE(named.err.find("ERROR: File 'notes.bin' is neither a Gerber file nor a drill file"), std::string::npos)
      << named.err;
}

TEST(ZipInput, AJobFileInsideListsTheArchivesFilesOnly) {
  ScratchDir dir;
  std::vector<FixtureMember> members;
  for (const auto& [name, bytes] : example_files()) {
    if (name == "board.gtl") {
      dir.write(name, bytes);  // beside the archive, where a loose job file would find it
    } else {
      members.push_back({"board/" + name, bytes});
    }
  }
  dir.write("set.zip", kestrow::make_zip(members));
  const RunResult r = dir.run(with_options({"set.zip"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: Job file 'set.zip:board/board.gbrjob' lists 'board.gtl', which is not in the job "
                       "file's folder."),
            std::string::npos)
      << r.err;
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"board.gtl", "set.zip"}));
}

TEST(ZipOutput, HoldsExactlyTheLooseRunsOutputsTheSameBytesEveryTime) {
  ScratchDir loose;
  ScratchDir zipped;
  ScratchDir again;
  std::vector<FixtureMember> members;
  for (const auto& [name, bytes] : example_files()) {
    loose.write(name, bytes);
    members.push_back({name, bytes});
  }
  const std::string set = kestrow::make_zip(members);
  zipped.write("set.zip", set);
  again.write("set.zip", set);
  const std::vector<std::string> picture = {"-preview", "panel.svg"};
  std::vector<std::string> args = with_options(picture);
  args.push_back("board.gbrjob");
  ASSERT_EQ(loose.run(args).exit_code, 0);
  args = with_options({"-preview", "panel.svg", "-zip", "panel.zip", "set.zip"});
  const RunResult r = zipped.run(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Wrote 11 files into archive 'panel.zip'.\n"), std::string::npos) << r.out;
  EXPECT_EQ(zipped.files(), (std::vector<std::string>{"panel.zip", "set.zip"}));
  const std::string archive = zipped.read("panel.zip");
  const auto want = panel_files(loose);
  ASSERT_EQ(want.size(), 11u);
  EXPECT_EQ(kestrow::read_zip(archive), want);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : want) names.push_back(name);
  EXPECT_EQ(kestrow::zip_member_order(archive), names);
  // Another time zone, another file mode mask, a later second: the same archive.
  const RunResult later = again.run_after("sleep 1; umask 077; export TZ=Asia/Tokyo", args);
  ASSERT_EQ(later.exit_code, 0) << later.err;
  EXPECT_EQ(again.read("panel.zip"), archive);
}

// Each run ends with an error that names the reason, and leaves the directory as it was.
TEST(ZipGuards, RefusedArchivesWriteNothing) {
  std::vector<FixtureMember> board;
  for (const auto& [name, bytes] : example_files()) board.push_back({name, bytes, 0, true});
  std::string encrypted = kestrow::make_zip(board);
  kestrow::mark_encrypted(encrypted);
  std::vector<FixtureMember> renamed = board;
  renamed.push_back({"board.gXX", "G04 another*\n"});
  std::string twice = kestrow::make_zip(renamed);
  kestrow::rename_member(twice, "board.gXX", "board.gtl");
  std::vector<FixtureMember> bomb = board;
  bomb.push_back({"board.gbo", std::string(16 << 20, ' ')});
  std::vector<FixtureMember> nested = board;
  nested.push_back({"more/old.zip", kestrow::make_zip({{"a.gtl", "G04*\n"}})});
  const struct {
    const char* what;
    std::string zip;
    std::vector<std::string> args;
    std::string error;
    int exit_code = 1;  // 2: the command line is wrong
  } cases[] = {
      {"encrypted", encrypted, {"set.zip"}, "ERROR: Member 'set.zip:board-NPTH.drl' is encrypted"},
      {"one name twice",
       twice,
       {"set.zip"},
       "ERROR: Archive 'set.zip' holds two members named 'set.zip:board.gtl'; it is not read."},
      {"a zip bomb", kestrow::make_zip(bomb), {"set.zip"}, "ERROR: Member 'set.zip:board.gbo' would expand "},
      {"an archive inside",
       kestrow::make_zip(nested),
       {"set.zip"},
       "ERROR: Member 'set.zip:more/old.zip' is an archive inside the archive; unpack it first."},
      {"not an archive",
       "G04 a Gerber file named .zip*\n",
       {"set.zip"},
       "ERROR: File 'set.zip' is not a zip archive that can be read"},
      {"-zip over its input",
       kestrow::make_zip(board),
       {"-zip", "set.zip", "set.zip"},
       "ERROR: The archive 'set.zip' would overwrite the input file 'set.zip'."},
      {"-zip into a folder",
       kestrow::make_zip(board),
       {"-zip", "out/panel.zip", "set.zip"},
       "ERROR: Option '-zip' takes a file name without a folder (the archive lands in the working directory), "
       "not 'out/panel.zip'.",
       2},
      {"-zip without a name",
       kestrow::make_zip(board),
       {"-zip=", "set.zip"},
       "ERROR: Missing value for option '-zip='.",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("set.zip", c.zip);
    const RunResult r = dir.run(with_options(c.args));
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"set.zip"});
    EXPECT_EQ(dir.read("set.zip"), c.zip);
  }
}

// libzip is loaded only by runs that read or write an archive. Where it cannot be loaded (here a file of its
// name that is no library, found first through LD_LIBRARY_PATH), those runs end with an error that names the
// library and the loader's reason, and write nothing; a run of loose files is not affected.
TEST(ZipLibrary, RunsThatNeedAMissingLibzipFailAndOthersDoNot) {
  const std::string soname = KESTROW_LIBZIP_SONAME;
  if (soname.empty()) GTEST_SKIP() << "libzip is linked into the program";
  ScratchDir libraries;
  libraries.write(soname, "not a shared library\n");
  const std::string broken = "export LD_LIBRARY_PATH='" + libraries.path() + "'";
  const std::string cannot = "the zip library " + soname + " cannot be loaded (" + libraries.path() + "/" + soname;
  std::vector<FixtureMember> members;
  for (const auto& [name, bytes] : example_files()) members.push_back({name, bytes});
  const std::string set = kestrow::make_zip(members);

  ScratchDir zipped;
  zipped.write("set.zip", set);
  RunResult r = zipped.run_after(broken, with_options({"set.zip"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: Archive 'set.zip' cannot be read: " + cannot), std::string::npos) << r.err;
  EXPECT_EQ(zipped.files(), std::vector<std::string>{"set.zip"});

  ScratchDir loose;
  std::vector<std::string> names;
  for (const auto& [name, bytes] : example_files()) {
    loose.write(name, bytes);
    names.push_back(name);
  }
  r = loose.run_after(broken, with_options({"-zip", "panel.zip", "board.gbrjob"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: Failure writing file 'panel.zip': " + cannot), std::string::npos) << r.err;
  // Told before the panel is made, not when it would be put in place; so with several designs.
  EXPECT_TRUE(r.err.ends_with(").\nProcessing aborted\n")) << r.err;
  EXPECT_EQ(loose.files(), names);
  r = loose.run_after(broken, {"-zip", "panel.zip", "-design", "board.gbrjob", "-design", "board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ERROR: Failure writing file 'panel.zip': " + cannot), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with(").\nProcessing aborted\n")) << r.err;
  EXPECT_EQ(loose.files(), names);

  r = loose.run_after(broken, with_options({"board.gbrjob"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(panel_files(loose).size(), 10u);
}

}  // namespace
}  // namespace kestrow_e2e
