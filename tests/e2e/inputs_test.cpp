// End-to-end runs on inputs that could hurt the user: files that are no regular files, job files that
// reach out of their folder or list a file again, documents and panels far larger than they should be.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "e2e/kestrow_runner.h"
#include "support/unix_socket.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

// The 50 x 30 mm board: profile, top copper, legend and non-plated drills.
void add_board(const ScratchDir& dir, const std::string& prefix = "") {
  for (const char* f : {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"}) {
    dir.copy_fixture(std::string("board50x30/") + f, prefix + f);
  }
}

const std::string kJobStart = R"({"Header": {}, "FilesAttributes": [)";

// A job file listing the board's files (from `folder`, as the job file's folder sees them) and `extra`.
std::string job_listing(const std::string& extra) {
  return kJobStart + R"({"Path": "board.gm1"}, {"Path": "board.gtl"}, {"Path": "board-NPTH.drl"})" +
         (extra.empty() ? "" : ", " + extra) + "]}";
}

// A run bounded in memory and processor time, so that a reader that spins on /dev/zero or fills the memory
// from /dev/urandom fails the test rather than the machine. (A FIFO that blocks would hang the test until
// CTest's own timeout.)
// Under AddressSanitizer the program reserves terabytes of address space for its shadow memory before it
// starts, so there only the processor time bounds it.
RunResult run_guarded(const ScratchDir& dir, const std::vector<std::string>& args) {
#if defined(__SANITIZE_ADDRESS__)
  return dir.run_after("ulimit -t 60", args);
#else
  return dir.run_after("ulimit -v 2000000; ulimit -t 60", args);
#endif
}

// Every kind of file that is not a regular file is refused by name before it is read, without blocking,
// whether named on the command line, in a response file or (through a folder of its own) in a job file.
TEST(Inputs, OnlyRegularFilesAreRead) {
  ScratchDir dir;
  add_board(dir);
  fs::path root(dir.path());
  fs::create_directory(root / "folder");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root / "zero.gtl");
  fs::create_symlink("/dev/urandom", root / "random.gbl");
  kestrow::make_socket((root / "socket").string());
  struct Case {
    std::string name;
    std::string kind;
  };
  const Case cases[] = {
      {"folder", "a directory"},
      {"pipe", "a FIFO (named pipe)"},
      {"zero.gtl", "a character device"},
      {"random.gbl", "a character device"},
      {"socket", "a socket"},
      {".", "a directory"},
  };
  const std::vector<std::string> before = dir.files();
  for (const Case& c : cases) {
    RunResult r = run_guarded(dir, {"-grid", "2:1", "board.gm1", c.name, "board.gtl", "board-NPTH.drl"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.err, "ERROR: File '" + c.name + "' is " + c.kind + ", not a regular file; it is not read.\n" +
                         "Processing aborted\n");
    EXPECT_EQ(dir.files(), before) << c.name;
  }

  // A response file that is a FIFO is named and left out; the run goes on with the other arguments.
  RunResult r = run_guarded(dir, {"@pipe", "-grid", "2:1", "board.gm1", "board.gtl", "board-NPTH.drl"});
  EXPECT_EQ(r.err, "ERROR: Response file 'pipe' is a FIFO (named pipe), not a regular file; it is not read.\n");

  // A job file's entry that is a folder, or a FIFO in the folder.
  for (const auto& [listed, shown, kind] :
       {std::tuple<std::string, std::string, std::string>{".", "./.", "a directory"},
        {"", "./", "a directory"},
        {"pipe", "./pipe", "a FIFO (named pipe)"}}) {
    fs::remove_all(root / "sub");
    fs::create_directory(root / "sub");
    add_board(dir, "sub/");
    ASSERT_EQ(::mkfifo((root / "sub/pipe").c_str(), 0600), 0);
    dir.write("sub/board.gbrjob", job_listing(R"({"Path": ")" + listed + "\"}"));
    r = run_guarded(dir, {"-grid", "2:1", "sub/board.gbrjob"});
    EXPECT_EQ(r.exit_code, 1) << listed;
    EXPECT_EQ(r.err, "ERROR: File 'sub/" + listed + "' is " + kind + ", not a regular file; it is not read.\n" +
                         "Processing aborted\n")
        << shown;
  }
}

// A job file's entries are confined to its folder after every symbolic link is followed: a link to a file
// elsewhere, or a folder that is a link to elsewhere, is refused, while links inside the folder are read.
// A file missing beside the job file is not looked for in the working directory.
TEST(Inputs, JobFileEntriesStayInTheJobFilesFolder) {
  ScratchDir dir;
  fs::path root(dir.path());
  add_board(dir, "set/");
  dir.write("secret.gtl", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  fs::create_directory(root / "elsewhere");
  dir.write("elsewhere/copper.gbl", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  fs::create_symlink("../secret.gtl", root / "set/innocent.gbl");
  fs::create_symlink(root / "elsewhere", root / "set/linked");
  fs::create_symlink("/dev/zero", root / "set/zero.gbl");
  fs::create_symlink("board.gtl", root / "set/alias.gtl");  // inside: read
  const std::vector<std::string> before = dir.files();
  for (const std::string listed : {"innocent.gbl", "linked/copper.gbl", "zero.gbl"}) {
    dir.write("set/board.gbrjob", job_listing(R"({"Path": ")" + listed + "\"}"));
    RunResult r = run_guarded(dir, {"-grid", "2:1", "set/board.gbrjob"});
    EXPECT_EQ(r.exit_code, 1) << listed;
    EXPECT_EQ(r.err, "ERROR: Job file 'set/board.gbrjob' lists '" + listed +
                         "', which lies outside the job file's folder; it is not read.\nProcessing aborted\n");
    EXPECT_EQ(dir.files(), before);
  }

  // Missing beside the job file, present in the working directory: an error, not the working directory's.
  dir.write("extra.gbl", "%FSLAX46Y46*%\n%MOMM*%\nM02*\n");
  dir.write("set/board.gbrjob", job_listing(R"({"Path": "extra.gbl"})"));
  RunResult r = dir.run({"-grid", "2:1", "set/board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Job file 'set/board.gbrjob' lists 'extra.gbl', which is not in the job file's folder.\n"
            "Processing aborted\n");

  // A job file in the working directory: its folder is the working directory, the message the same.
  add_board(dir);
  dir.write("board.gbrjob", job_listing(R"({"Path": "absent.gbl"})"));
  r = dir.run({"-grid", "2:1", "board.gbrjob"});
  EXPECT_EQ(r.err,
            "ERROR: Job file 'board.gbrjob' lists 'absent.gbl', which is not in the job file's folder.\n"
            "Processing aborted\n");

  // A link that stays inside the folder is an ordinary entry: the panel is written.
  ScratchDir inside;
  add_board(inside, "set/");
  fs::rename(fs::path(inside.path()) / "set/board.gtl", fs::path(inside.path()) / "set/real-top.gtl");
  fs::create_symlink("real-top.gtl", fs::path(inside.path()) / "set/board.gtl");
  inside.write("set/board.gbrjob", job_listing(""));
  r = inside.run({"-grid", "2:1", "set/board.gbrjob"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(inside.exists("panel_board.gtl"));
}

// A file listed twice, by any name, ends the run at its second entry, before that entry is read: a list
// of one file named five thousand times is refused at once and holds one copy of it.
TEST(Inputs, AJobFileListingAFileTwiceIsRefusedAtTheSecondEntry) {
  ScratchDir dir;
  add_board(dir, "set/");
  fs::create_symlink("board.gtl", fs::path(dir.path()) / "set/again.gtl");
  for (const std::string second : {"board.gtl", "./board.gtl", "again.gtl"}) {
    dir.write("set/board.gbrjob", job_listing(R"({"Path": ")" + second + "\"}"));
    RunResult r = dir.run({"-grid", "2:1", "set/board.gbrjob"});
    EXPECT_EQ(r.exit_code, 1) << second;
    EXPECT_EQ(r.err,
              "ERROR: Job file 'set/board.gbrjob' lists the same file twice: 'set/board.gtl' (entry 2) and 'set/" +
                  second + "' (entry 4).\nProcessing aborted\n");
  }

  std::string many = kJobStart + R"({"Path": "board.gm1"})";
  for (int i = 0; i < 5000; ++i) many += R"(, {"Path": "board.gtl"})";
  dir.write("set/board.gbrjob", many + "]}");
  RunResult r = run_guarded(dir, {"-grid", "2:1", "set/board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: Job file 'set/board.gbrjob' lists the same file twice: 'set/board.gtl' (entry 2) and "
            "'set/board.gtl' (entry 3).\nProcessing aborted\n");
}

// A job file of a million tiny numbers would take a hundred times its size as values: it is refused once
// its values outgrow what a file of its size may take, naming where the reader stopped.
TEST(Inputs, AJobFileWhoseValuesOutgrowItsSizeIsRefused) {
  ScratchDir dir;
  add_board(dir);
  std::string numbers = R"({"FilesAttributes": [], "Numbers": [)";
  for (int i = 0; i < 500000; ++i) numbers += "1,";
  dir.write("board.gbrjob", numbers + "1]}");
  RunResult r = run_guarded(dir, {"board.gbrjob"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err.rfind("ERROR: File 'board.gbrjob' is not a valid job file: its JSON values would take more than 8 "
                        "MiB, more than a file of its size may (stopped at line 1, column ",
                        0),
            0u)
      << r.err;
  EXPECT_TRUE(r.err.ends_with(").\nProcessing aborted\n")) << r.err;
}

// The number of copies and the size of the panel's files are checked before anything is written; the
// error names the limit and the option that raises it, and the option lets the panel through.
TEST(Inputs, CopiesAndOutputSizeAreLimited) {
  ScratchDir dir;
  add_board(dir);
  const std::vector<std::string> board = {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"};
  auto with = [&](std::vector<std::string> options) {
    options.insert(options.end(), board.begin(), board.end());
    return options;
  };
  const std::vector<std::string> before = dir.files();
  RunResult r = run_guarded(dir, with({"-grid", "10000:10000", "-vcut", "xy"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "ERROR: The panel of 10000 x 10000 boards has 100000000 copies, more than the limit of 10000; raise it "
            "with -maxcopies <n> if so many are meant.\nProcessing aborted\n");
  r = dir.run(with({"-grid", "3:2", "-maxcopies", "5"}));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("has 6 copies, more than the limit of 5; raise it with -maxcopies"), std::string::npos) << r.err;
  EXPECT_EQ(dir.files(), before);
  r = dir.run(with({"-grid", "3:2", "-maxcopies=6"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;

  // A copper layer of about 300 kB: four copies make about 1.2 MiB.
  for (const std::string& f : dir.files()) {
    if (f.starts_with("panel_")) fs::remove(fs::path(dir.path()) / f);
  }
  std::string copper = "%TF.FileFunction,Copper,L2,Bot*%\n%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.25*%\nD10*\n";
  while (copper.size() < 300000) copper += "X10000000Y10000000D03*\n";
  dir.write("board.gbl", copper + "M02*\n");
  const std::vector<std::string> with_copper = dir.files();
  RunResult big = dir.run(with({"-grid", "2:2", "-maxoutput", "1", "board.gbl"}));
  EXPECT_EQ(big.exit_code, 1);
  EXPECT_EQ(big.err,
            "ERROR: The panel's files would take about 1.1 MiB, more than the limit of 1 MiB; raise it with -maxoutput "
            "<MiB> if so much is meant.\nProcessing aborted\n");
  EXPECT_EQ(dir.files(), with_copper);
  big = dir.run(with({"-grid", "2:2", "-maxoutput", "2", "board.gbl"}));
  EXPECT_EQ(big.exit_code, 0) << big.err;

  // The limits are whole numbers of one or more, read as every option number is.
  for (const std::string value : {"0", "-3", "1.5", "many", "1e3", "99999999999999999999"}) {
    r = dir.run(with({"-maxcopies", value}));
    EXPECT_EQ(r.exit_code, 2) << value;
    EXPECT_TRUE(r.err.starts_with("ERROR: Numeric parameter required for option '-maxcopies': '" + value + "'"))
        << r.err;
  }
}

}  // namespace
}  // namespace kestrow_e2e
