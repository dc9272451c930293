#pragma once
// Putting a run's complete outputs in place: as files in the working directory, or as one archive.

#include <optional>
#include <string>

#include "layers/output_set.h"

namespace kestrow {

/// Whether the archive `zip` (when given) can be written at all: the zip library is loaded now, so that a
/// run that cannot write its archive ends before the panel is made, not after (reported).
bool archive_can_be_written(const std::optional<std::string>& zip);

/// Puts every output of `outputs` in place, or into the archive `zip` when given (telling how many files it
/// holds), while a signal waits until the outcome is told: it then finds either the whole new panel in
/// place or every existing file as it was. A failure is fatal.
void commit_outputs(OutputSet& outputs, const std::optional<std::string>& zip);

}  // namespace kestrow
