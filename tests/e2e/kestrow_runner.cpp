#include "e2e/kestrow_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kestrow_e2e {

namespace fs = std::filesystem;

namespace {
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
  path_ = made != nullptr ? std::string(made) : pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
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
  std::ofstream(target, std::ios::binary) << bytes;
}

std::string ScratchDir::read(const std::string& name) const { return slurp(fs::path(path_) / name); }

bool ScratchDir::exists(const std::string& name) const { return fs::exists(fs::path(path_) / name); }

RunResult ScratchDir::run(const std::vector<std::string>& args) const {
  std::string command = "cd " + shell_quote(path_) + " && " + shell_quote(KESTROW_BINARY);
  for (const auto& a : args) command += " " + shell_quote(a);
  command += " >.stdout 2>.stderr </dev/null";
  int status = std::system(command.c_str());
  RunResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read(".stdout");
  result.err = read(".stderr");
  fs::remove(fs::path(path_) / ".stdout");
  fs::remove(fs::path(path_) / ".stderr");
  return result;
}

std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace kestrow_e2e
