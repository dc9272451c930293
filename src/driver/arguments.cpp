#include "driver/arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "layers/input_files.h"
#include "layers/layer_store.h"
#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {
// A line is read at most this many characters at a time; the rest goes on as if a new line began.
constexpr size_t kChunk = 511;

bool is_space_or_end(unsigned char c) { return c <= 32; }

// Adds the tokens of one chunk (already cut at its first NUL) to `tokens`.
void tokens_of_chunk(std::string_view chunk, std::vector<std::string>& tokens) {
  size_t p = skip_blanks(chunk);
  if (p >= chunk.size() || chunk[p] == '#') return;
  while (p < chunk.size()) {
    size_t start;
    size_t end;
    if (chunk[p] == '"') {
      start = ++p;
      while (p < chunk.size() && chunk[p] != '"') {
        if (chunk[p] == '\\' && p + 1 < chunk.size() && (chunk[p + 1] == '"' || chunk[p + 1] == '\\')) ++p;
        ++p;
      }
      end = p;
    } else {
      start = p;
      while (p < chunk.size() && !is_space_or_end(static_cast<unsigned char>(chunk[p]))) ++p;
      end = p;
    }
    tokens.emplace_back(chunk.substr(start, end - start));
    if (p < chunk.size()) ++p;  // the closing quote or blank is cut off
    p += skip_blanks(chunk.substr(p));
  }
}

bool file_exists(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0;
}
}  // namespace

std::vector<std::string> response_file_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t length = 0;
    while (length < kChunk && pos + length < text.size()) {
      if (text[pos + length++] == '\n') break;
    }
    std::string_view chunk = text.substr(pos, length);
    pos += length;
    size_t nul = chunk.find('\0');
    if (nul != std::string_view::npos) chunk = chunk.substr(0, nul);
    tokens_of_chunk(chunk, tokens);
  }
  return tokens;
}

std::optional<std::vector<std::string>> expand_arguments(int argc, const char* const* argv, bool& unreadable) {
  std::vector<std::string> args;
  unreadable = false;
  bool options_ended = false;  // after "--" every argument is a file name, "@" or not
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_ended && arg[0] == '@' && file_exists(arg + 1)) {
      std::string text;
      if (!check_regular_input(arg + 1, "Response file")) {
        unreadable = true;
        continue;
      }
      if (!read_file_bytes(arg + 1, text)) {
        report(Error, "Response file '%s' could not be opened: %s.", arg + 1, std::strerror(errno));
        unreadable = true;
        continue;
      }
      for (auto& token : response_file_tokens(text)) {
        options_ended = options_ended || token == "--";
        args.push_back(std::move(token));
      }
    } else {
      options_ended = options_ended || std::string_view(arg) == "--";
      args.emplace_back(arg);
    }
  }
  if (args.empty()) return std::nullopt;
  return args;
}

}  // namespace kestrow
