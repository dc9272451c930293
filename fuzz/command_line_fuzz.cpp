// Command lines from arbitrary bytes: arguments split at NUL bytes, read whole as the run reads them
// (options with one or two dashes, "--", values checked strictly), then each argument read as a number.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/option_number.h"
#include "layers/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  kestrow::ReportCapture capture(messages);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (size_t start = 0; start <= bytes.size();) {
    size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  kestrow::PanelSettings settings;
  kestrow::read_command_line(args, settings);
  for (const std::string& arg : args) {
    kestrow::read_option_number(arg, kestrow::kPositiveLength, "fuzz");
    kestrow::read_option_number(arg, {1.0, true, 2147483647.0, true, false}, "fuzz");
  }
  return 0;
}
