/*
 * Guards a run against an oversized panel. The copy count, columns × rows, is checked against
 * max_copies. The output is estimated as the input size times the copies, where the input counts
 * every layer file's source bytes and every placement line with its line ending. That estimate is
 * checked against max_output_mib.
 */
#include "driver/panel_limits.h"

#include "layers/report.h"

namespace kestrow {

uint64_t estimated_output_bytes(const LayerStore& store, const std::vector<PlacementInput>& placements,
                                uint64_t copies) {
  uint64_t input = 0;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) input += file->source.size();
  for (const PlacementInput& placement : placements) {
    for (const PlacementLine& line : placement.file.lines) input += line.text.size() + line.ending_length;
  }
  // Saturates rather than wraps: a grid of 2^31 x 2^31 copies of a large board must still be too large.
  if (input != 0 && copies > UINT64_MAX / input) return UINT64_MAX;
  return input * copies;
}

bool check_panel_limits(const LayerStore& store, const std::vector<PlacementInput>& placements,
                        const PanelSettings& s) {
  // Both factors are widened before multiplying, so 1000000 × 1000000 gives 10^12 copies without
  // int overflow.
  const uint64_t copies = static_cast<uint64_t>(s.columns) * static_cast<uint64_t>(s.rows);
  if (copies > static_cast<uint64_t>(s.max_copies)) {
    report(Error,
           "The panel of %d x %d boards has %llu copies, more than the limit of %ld; raise it with -maxcopies "
           "<n> if so many are meant.",
           s.columns, s.rows, static_cast<unsigned long long>(copies), s.max_copies);
    return false;
  }
  return check_output_estimate(estimated_output_bytes(store, placements, copies), s);
}

bool check_output_estimate(uint64_t bytes, const PanelSettings& s) {
  // The MiB limit is shifted into bytes: 4096 MiB becomes 4096 << 20.
  if (bytes <= static_cast<uint64_t>(s.max_output_mib) << 20) return true;
  report(Error,
         "The panel's files would take about %.1f MiB, more than the limit of %ld MiB; raise it with -maxoutput "
         "<MiB> if so much is meant.",
         static_cast<double>(bytes) / (1 << 20), s.max_output_mib);
  return false;
}

}  // namespace kestrow
