// Response files and options from arbitrary bytes: the tokens, then every token read as an option.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/arguments.h"
#include "driver/options.h"
#include "layers/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  kestrow::ReportCapture capture(messages);
  auto tokens = kestrow::response_file_tokens(std::string_view(reinterpret_cast<const char*>(data), size));
  kestrow::PanelSettings settings;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].empty() && tokens[i][0] == '-') kestrow::handle_option(settings, tokens, i);
  }
  return 0;
}
