/*
 * Puts a run's outputs in place, after an early check that the zip library loaded when an archive
 * is asked for. Without an archive the output set commits itself; otherwise every entry goes into
 * one archive. A failed commit is reported as fatal.
 */
#include "driver/output_commit.h"

#include "archive/libzip_calls.h"
#include "archive/zip_writer.h"
#include "layers/report.h"
#include "layers/temporary_files.h"

namespace kestrow {

bool archive_can_be_written(const std::optional<std::string>& zip) {
  if (!zip || libzip_load().failure.empty()) return true;
  report(Error, "Failure writing file '%s': %s.", zip->c_str(), libzip_load().failure.c_str());
  return false;
}

void commit_outputs(OutputSet& outputs, const std::optional<std::string>& zip) {
  SignalHold hold;
  std::string failure;
  if (!zip) {
    if (!outputs.commit(failure)) report(Fatal, "%s.", failure.c_str());
    return;
  }
  // Counted before commit_as_archive runs, so the closing line gives the number of entries handed
  // to it.
  const size_t members = outputs.entries().size();
  if (!commit_as_archive(outputs, *zip, failure)) report(Fatal, "%s.", failure.c_str());
  report(Info, "Wrote %zu files into archive '%s'.", members, zip->c_str());
}

}  // namespace kestrow
