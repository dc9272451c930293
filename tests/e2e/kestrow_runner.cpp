/*
 * Runs the built binary inside a scratch directory made with mkdtemp, which the destructor deletes
 * together with everything in it. run and run_after go through the shell with std::system and
 * block until the binary ends. start forks and execs the binary directly and returns at once, and
 * wait reaps it later. Each path sends standard output and error to .stdout and .stderr in the
 * directory, then reads them into a RunResult and deletes them. A run made while a started process
 * is still alive reuses those same two files.
 */
#include "e2e/kestrow_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrow_e2e {

namespace fs = std::filesystem;

namespace {
// Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'
// and the shell still sees a single word.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "kestrow-e2e-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  // If mkdtemp fails, the unfilled pattern is kept as the path.
  path_ = made != nullptr ? std::string(made) : pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // This is the error_code overload, so the destructor does not throw when removal fails.
  fs::remove_all(path_, ignored);
}

void ScratchDir::copy_fixture(const std::string& fixture, const std::string& name) const {
  fs::path target = fs::path(path_) / name;
  fs::create_directories(target.parent_path());
  fs::copy_file(fs::path(KESTROW_FIXTURES) / fixture, target, fs::copy_options::overwrite_existing);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  fs::path target = fs::path(path_) / name;
  fs::create_directories(target.parent_path());
  // The temporary stream is flushed and closed at the end of this statement.
  std::ofstream(target, std::ios::binary) << bytes;
}

std::string ScratchDir::read(const std::string& name) const { return slurp(fs::path(path_) / name); }

bool ScratchDir::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

RunResult ScratchDir::run(const std::vector<std::string>& args) const { return run_after("", args); }

RunResult ScratchDir::run_after(const std::string& shell_setup, const std::vector<std::string>& args) const {
  std::string command = "cd " + shell_quote(path_) + " && ";
  // The ';' runs the binary even when the setup fails, in the same shell, so limits set by the
  // setup reach it.
  if (!shell_setup.empty()) command += shell_setup + "; ";
  command += "exec ";
  command += shell_quote(KESTROW_BINARY);
  for (const auto& a : args) command += " " + shell_quote(a);
  command += " >.stdout 2>.stderr </dev/null";
  int status = std::system(command.c_str());
  RunResult result;
  // Gives -1 when a signal ended the binary.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The shell execs the binary, so a signal that ends the binary ends the shell's process.
  result.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = read(".stdout");
  result.err = read(".stderr");
  fs::remove(fs::path(path_) / ".stdout");
  fs::remove(fs::path(path_) / ".stderr");
  return result;
}

int ScratchDir::start(const std::vector<std::string>& args) const {
  std::vector<std::string> words = {KESTROW_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into words, which stays alive through execv.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::string out = path_ + "/.stdout";
  std::string err = path_ + "/.stderr";
  // A failed fork returns -1 to the caller unchanged.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The signals a test sends must reach the binary with their default meaning, whatever the test
    // runner ignores.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
    // Any failure in the child before or during execv shows up as exit code 127.
    if (::chdir(path_.c_str()) != 0) ::_exit(127);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int n = ::open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || n < 0) ::_exit(127);
    ::dup2(o, 1);
    ::dup2(e, 2);
    ::dup2(n, 0);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

RunResult ScratchDir::wait(int pid) const {
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = read(".stdout");
  result.err = read(".stderr");
  fs::remove(fs::path(path_) / ".stdout");
  fs::remove(fs::path(path_) / ".stderr");
  return result;
}

std::vector<std::string> ScratchDir::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    // Sorting makes the list comparable with a fixed expected vector.
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrow_e2e
