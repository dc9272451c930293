// Response files and options from arbitrary bytes: the tokens, then every token read as an option; and the
// same bytes as a response file on disk, which must expand to the same tokens as the text does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "driver/arguments.h"
#include "driver/options.h"
#include "layers/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  kestrow::ReportCapture capture(messages);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto tokens = kestrow::response_file_tokens(text);
  kestrow::PanelSettings settings;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].empty() && tokens[i][0] == '-') kestrow::handle_option(settings, tokens, i);
  }

  static const std::string path = "/tmp/kestrow_response_fuzz_" + std::to_string(::getpid()) + ".rsp";
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
  const std::string argument = "@" + path;
  const char* argv[] = {"kestrow", argument.c_str(), "last"};
  bool unreadable = false;
  auto expanded = kestrow::expand_arguments(3, argv, unreadable);
  ::unlink(path.c_str());
  tokens.push_back("last");
  if (unreadable || !expanded || *expanded != tokens) std::abort();
  return 0;
}
