// Whole or nothing under every fault: the commit of the outputs, signals at named moments of a run, a full
// memory, failed writes, files the run reads, temporary files left by ended runs. The faults that cannot
// be arranged on demand are injected through the test hook KESTROW_TEST_FAULT (src/layers/test_fault.h).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/kestrow_runner.h"

namespace kestrow_e2e {
namespace {

namespace fs = std::filesystem;

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const std::vector<std::string> kBoard = {"board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"};

// The board, and an older panel for two of its four outputs: a commit that fails must leave both.
void add_board_and_older_panel(const ScratchDir& dir) {
  for (const std::string& f : kBoard) dir.copy_fixture("board50x30/" + f, f);
  dir.write("panel_board.gtl", "an older panel\n");
  dir.write("panel_board.gm1", "an older outline\n");
}

std::vector<std::string> panel_args() {
  std::vector<std::string> args = {"-grid", "2:2"};
  args.insert(args.end(), kBoard.begin(), kBoard.end());
  return args;
}

// Every file of the directory with its bytes.
std::map<std::string, std::string> contents(const ScratchDir& dir) {
  std::map<std::string, std::string> all;
  for (const std::string& name : dir.files()) all[name] = dir.read(name);
  return all;
}

std::string fault(const std::string& what) { return "export KESTROW_TEST_FAULT=" + what; }

constexpr const char* kRemoved = ": the unfinished panel files were removed, no existing file was changed.\n";

// A rename of the commit that fails puts every name already renamed back as it was: the older panel
// files have their bytes again, new names are gone, and no temporary or kept file remains. The same when
// the file system gives no second link for a replaced file (it is moved away first, and back).
TEST(Commit, AFailedRenamePutsBackWhatWasAlreadyReplaced) {
  for (const char* injected : {"EIO@rename:1", "EIO@rename:2", "EIO@rename:3", "EIO@rename:4",
                               "EPERM@link:1,EPERM@link:2,EIO@rename:4", "EPERM@link:2,EIO@rename:3"}) {
    SCOPED_TRACE(injected);
    ScratchDir dir;
    add_board_and_older_panel(dir);
    const auto before = contents(dir);
    RunResult r = dir.run_after(fault(injected), panel_args());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(ends_with(r.err, "': Input/output error; no existing file was changed.\nProgram aborted\n")) << r.err;
    EXPECT_EQ(contents(dir), before);
  }
}

// Without second links the older files are moved away and the panel is put in place all the same.
TEST(Commit, WithoutSecondLinksTheReplacedFilesAreMovedAway) {
  ScratchDir dir;
  add_board_and_older_panel(dir);
  RunResult r = dir.run_after(fault("EPERM@link:1,EPERM@link:2"), panel_args());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(dir.files().size(), 8u);
  EXPECT_NE(dir.read("panel_board.gtl").find("M02*"), std::string::npos);
  EXPECT_NE(dir.read("panel_board.gm1").find("M02*"), std::string::npos);
}

// A name the folder cannot hold is found before the first rename: nothing is replaced.
TEST(Commit, ANameTooLongIsRefusedBeforeAnythingIsRenamed) {
  ScratchDir dir;
  add_board_and_older_panel(dir);
  const std::string long_name(250, 'x');
  dir.copy_fixture("board50x30/board.gto", long_name + ".gbo");
  const auto before = contents(dir);
  std::vector<std::string> args = panel_args();
  args.push_back(long_name + ".gbo");
  RunResult r = dir.run(args);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "ERROR: Failure writing file 'panel_" + long_name +
                       ".gbo': File name too long; no existing file was changed.\nProgram aborted\n");
  EXPECT_EQ(contents(dir), before);
}

// A signal that comes during the renames is held until they are done: the panel is complete, the run says
// so and ends as a success, and nothing is left over.
TEST(Commit, ASignalDuringTheRenamesFindsTheWholePanelInPlace) {
  for (const char* injected : {"SIGINT@rename:1", "SIGTERM@rename:2", "SIGHUP@rename:4", "SIGPIPE@rename:3"}) {
    SCOPED_TRACE(injected);
    ScratchDir dir;
    add_board_and_older_panel(dir);
    RunResult r = dir.run_after(fault(injected), panel_args());
    const std::string signal = std::string(injected).substr(0, std::string(injected).find('@'));
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err,
              "WARNING: Interrupted by " + signal + " after the panel was complete: every panel file is in place.\n");
    EXPECT_TRUE(ends_with(r.out, "Panel size: 116.00 x 76.00 mm.\n")) << r.out;
    EXPECT_EQ(dir.files(),
              (std::vector<std::string>{"board-NPTH.drl", "board.gm1", "board.gtl", "board.gto", "panel_board-NPTH.drl",
                                        "panel_board.gm1", "panel_board.gtl", "panel_board.gto"}));
    EXPECT_NE(dir.read("panel_board.gtl").find("M02*"), std::string::npos);
  }
}

// A signal at any moment before the commit ends the run by that signal, after one message, with every
// temporary file removed and every existing file as it was: as the first or a later output file is made,
// or as one is finished on a worker thread.
TEST(Signals, ASignalBeforeTheCommitRemovesEverythingWritten) {
  for (const char* injected : {"SIGINT@create:1", "SIGTERM@create:3", "SIGHUP@close:2", "SIGPIPE@close:1",
                               "SIGPIPE@create:4", "SIGTERM@close:4"}) {
    SCOPED_TRACE(injected);
    ScratchDir dir;
    add_board_and_older_panel(dir);
    const auto before = contents(dir);
    RunResult r = dir.run_after(fault(injected), panel_args());
    const std::string signal = std::string(injected).substr(0, std::string(injected).find('@'));
    EXPECT_EQ(r.signal_number, signal == "SIGINT"    ? SIGINT
                               : signal == "SIGTERM" ? SIGTERM
                               : signal == "SIGHUP"  ? SIGHUP
                                                     : SIGPIPE);
    EXPECT_EQ(r.err, "ERROR: Interrupted by " + signal + kRemoved);
    EXPECT_EQ(contents(dir), before);
  }
}

// Output that nobody reads any more (`kestrow … | head -1` after head has ended): the first message meets
// the closed pipe, and the run ends there, by SIGPIPE, with its one message and nothing written.
TEST(Signals, AClosedOutputPipeEndsTheRunWithNothingWritten) {
  ScratchDir dir;
  add_board_and_older_panel(dir);
  const auto before = contents(dir);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  const std::string err_path = dir.path() + "/.stderr";
  std::vector<std::string> words = {KESTROW_BINARY};
  for (const std::string& a : panel_args()) words.push_back(a);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    int e = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (e < 0) ::_exit(127);
    ::dup2(pipe_ends[1], 1);
    ::dup2(e, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGPIPE);
  EXPECT_EQ(dir.read(".stderr"), "ERROR: Interrupted by SIGPIPE.\n");
  fs::remove(err_path);
  EXPECT_EQ(contents(dir), before);
}

// Memory that runs out, on the main thread (as an output file is made) or on a worker (as one is
// finished): one message, exit code 1, nothing left.
TEST(Failures, RunningOutOfMemoryEndsLikeAnyOtherFailure) {
  for (const char* injected : {"oom@create:2", "oom@close:3"}) {
    SCOPED_TRACE(injected);
    ScratchDir dir;
    add_board_and_older_panel(dir);
    const auto before = contents(dir);
    RunResult r = dir.run_after(fault(injected), panel_args());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, std::string("ERROR: Out of memory") + kRemoved + "Program aborted\n");
    EXPECT_EQ(contents(dir), before);
  }
}

// Every failed write names its cause, and the folder when the folder is the cause: a full disk, a folder
// that may not be written, a file size limit (SIGXFSZ is no reason to end without a word).
TEST(Failures, AFailedWriteNamesItsCause) {
  struct Case {
    const char* setup;
    const char* file;  // the output named, or "" when it depends on which thread is first
    bool folder;
    const char* cause;
  } cases[] = {
      {"export KESTROW_TEST_FAULT=ENOSPC@close:2", "", true, "No space left on device"},
      {"export KESTROW_TEST_FAULT=EACCES@create:1", "panel_board.gto", true, "Permission denied"},
      {"export KESTROW_TEST_FAULT=EROFS@create:3", "panel_board.gm1", true, "Read-only file system"},
      {"ulimit -f 1", "", false, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ScratchDir dir;
    add_board_and_older_panel(dir);
    const auto before = contents(dir);
    RunResult r = dir.run_after(c.setup, {"-grid", "8:8", "board.gm1", "board.gtl", "board.gto", "board-NPTH.drl"});
    EXPECT_EQ(r.exit_code, 1);
    const std::string where = c.folder ? "' in the folder '" + fs::canonical(dir.path()).string() + "'" : "'";
    const std::string tail = where + ": " + c.cause + ".\nProgram aborted\n";
    const std::string start = std::string("ERROR: Failure writing file '") + (*c.file ? c.file : "panel_board");
    EXPECT_TRUE(r.err.rfind(start, 0) == 0) << r.err;
    EXPECT_TRUE(ends_with(r.err, tail)) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 17) << "one message: " << r.err;
    EXPECT_EQ(contents(dir), before);
  }
}

// No output replaces a file the run reads, by whatever name it reaches it: the response file, the job
// file (here with the picture), a second link, a symbolic link. Nothing is written; the input is whole.
TEST(Inputs, NoOutputReplacesAFileTheRunReads) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"the response file",
       {"@panel_board.gtl"},
       "ERROR: Output file 'panel_board.gtl' would overwrite the input file 'panel_board.gtl'.\nProcessing "
       "aborted\n"},
      {"a second link",
       {"-grid", "2:1", "board.gm1", "board.gtl", "board.gto", "board-NPTH.drl", "copy.gbl"},
       "ERROR: Output file 'panel_board.gm1' would overwrite the input file 'copy.gbl'.\nProcessing aborted\n"},
      {"a symbolic link",
       {"-grid", "2:1", "board.gm1", "board.gtl", "board.gto", "board-NPTH.drl", "copy.gbl"},
       "ERROR: Output file 'panel_board.gm1' would overwrite the input file 'copy.gbl'.\nProcessing aborted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    for (const std::string& f : kBoard) dir.copy_fixture("board50x30/" + f, f);
    const fs::path here(dir.path());
    if (std::string(c.what) == "the response file") {
      dir.write("panel_board.gtl", "-grid 2:1\nboard.gm1 board.gtl board.gto board-NPTH.drl\n");
    } else {
      dir.copy_fixture("board50x30/board.gtl", "copy.gbl");
      if (std::string(c.what) == "a second link") fs::create_hard_link(here / "copy.gbl", here / "panel_board.gm1");
      if (std::string(c.what) == "a symbolic link") fs::create_symlink("copy.gbl", here / "panel_board.gm1");
    }
    const auto before = contents(dir);
    RunResult r = dir.run(c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(contents(dir), before);
  }
}

// The picture named after the job file the run reads is refused like any picture that would overwrite an
// input: the run ends and nothing is written.
TEST(Inputs, ThePictureNeverReplacesTheJobFile) {
  ScratchDir dir;
  for (const std::string& f : kBoard) dir.copy_fixture("board50x30/" + f, f);
  const std::string job = R"({"Header": {}, "FilesAttributes": [{"Path": "board.gm1"}, {"Path": "board.gtl"},
      {"Path": "board.gto"}, {"Path": "board-NPTH.drl"}]})";
  dir.write("board.gbrjob", job);
  RunResult r = dir.run({"-grid", "3:2", "-preview", "board.gbrjob", "board.gbrjob"});
  EXPECT_EQ(r.err,
            "ERROR: The picture 'board.gbrjob' would overwrite the input file 'board.gbrjob'; it is not written.\n"
            "Processing aborted\n");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(dir.read("board.gbrjob"), job);
  EXPECT_FALSE(dir.exists("panel_board.gbrjob"));
}

// The temporary files of runs that ended without removing them are named; those of processes that no
// longer exist are removed, those of a living process and the kept files of an ended commit are left.
TEST(Leftovers, TemporaryFilesOfEndedRunsAreNamedAndRemoved) {
  ScratchDir dir;
  for (const std::string& f : kBoard) dir.copy_fixture("board50x30/" + f, f);
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended);
  const std::string alive = std::to_string(::getpid());
  dir.write("kestrow-" + dead + "-7.tmp", std::string(3 << 20, 'x'));
  dir.write("kestrow-" + dead + "-8.old", "a replaced panel file\n");
  dir.write("kestrow-" + alive + "-9.tmp", "still being written\n");
  dir.write("kestrow-notes.tmp", "not ours\n");
  RunResult r = dir.run(panel_args());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Named in the order of the file names.
  std::map<std::string, std::string> lines = {
      {"kestrow-" + dead + "-7.tmp", "WARNING: Removed temporary file 'kestrow-" + dead +
                                         "-7.tmp' (3.0 MiB), left by a run (process " + dead +
                                         ") that ended without removing it.\n"},
      {"kestrow-" + dead + "-8.old", "WARNING: File 'kestrow-" + dead +
                                         "-8.old' (22 bytes) was left by a run (process " + dead +
                                         ") that ended while putting its panel in place: it holds a file that run "
                                         "replaced. It is kept for you to check.\n"},
      {"kestrow-" + alive + "-9.tmp", "WARNING: Temporary file 'kestrow-" + alive +
                                          "-9.tmp' (20 bytes) belongs to process " + alive +
                                          ", which exists (a run still writing, or another program that has the "
                                          "number now); it is left alone.\n"},
  };
  std::string expected;
  for (const auto& [name, line] : lines) expected += line;
  EXPECT_EQ(r.err, expected);
  EXPECT_FALSE(dir.exists("kestrow-" + dead + "-7.tmp"));
  EXPECT_TRUE(dir.exists("kestrow-" + dead + "-8.old"));
  EXPECT_TRUE(dir.exists("kestrow-" + alive + "-9.tmp"));
  EXPECT_TRUE(dir.exists("kestrow-notes.tmp"));
}

}  // namespace
}  // namespace kestrow_e2e
