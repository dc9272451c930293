// Zip archives from arbitrary bytes: the member listing, the guards and the inflating must never crash,
// read out of bounds or hand out more than the limits allow, whatever the archive claims about itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/zip_reader.h"
#include "layers/report.h"

using namespace kestrow;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string messages;
  ReportCapture capture(messages);
  ArchiveLimits limits;
  limits.bytes = 1 << 20;
  limits.ratio_floor = 1 << 12;
  auto members = read_zip_archive("fuzz.zip", data, size, limits);
  if (!members) return 0;
  size_t total = 0;
  for (const ArchiveMember& member : *members) {
    total += member.bytes.size();
    if (member.name.rfind("fuzz.zip:", 0) != 0 || member.name.size() == 9) __builtin_trap();
  }
  if (total > limits.bytes || members->empty()) __builtin_trap();
  return 0;
}
