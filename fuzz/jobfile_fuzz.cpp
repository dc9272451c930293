// Job files from arbitrary bytes, read in a folder whose entries try every way out: symbolic links to a
// file and a folder outside, to /dev/zero, to themselves, a FIFO, a folder, and ordinary files and links
// inside. Whatever the job file lists, the run must not block, crash, or load a file that lies outside the
// job file's folder once its links are followed.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "jobfile/jobfile.h"
#include "layers/report.h"

using namespace kestrow;
namespace fs = std::filesystem;

namespace {

const char* const kGerber = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nM02*\n";
const char* const kDrill = "M48\nMETRIC\nT1C0.8\n%\nT1\nX1.0Y1.0\nM30\n";

void write(const fs::path& path, const char* bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The folder tree, made once per process: <root>/job holds the job file and what it may list.
fs::path make_tree() {
  fs::path root = fs::temp_directory_path() / ("kestrow_jobfile_fuzz_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "job/sub");
  fs::create_directories(root / "outside_dir");
  write(root / "outside.gtl", kGerber);
  write(root / "outside_dir/copper.gbl", kGerber);
  write(root / "job/board.gtl", kGerber);
  write(root / "job/board.drl", kDrill);
  write(root / "job/sub/inner.gbl", kGerber);
  fs::create_symlink("board.gtl", root / "job/link_in.gtl");
  fs::create_symlink("../outside.gtl", root / "job/link_out.gtl");
  fs::create_symlink(root / "outside_dir", root / "job/link_dir");
  fs::create_symlink("/dev/zero", root / "job/zero.gtl");
  fs::create_symlink("loop.gtl", root / "job/loop.gtl");
  ::mkfifo((root / "job/pipe.gtl").c_str(), 0600);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("kestrow_jobfile_fuzz_" + std::to_string(::getpid())), ignored);
  });
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = make_tree();
  static const std::string job_folder = fs::canonical(root / "job").string();
  const std::string job = (root / "job/fuzz.gbrjob").string();
  std::ofstream(job, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string messages;
  ReportCapture capture(messages);
  if (jobfile_check(job) != JobFileCheck::JobFile) return 0;
  LayerStore store;
  jobfile_load(store, job);
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    std::error_code error;
    const std::string real = fs::canonical(file->name, error).string();
    if (error || !real.starts_with(job_folder + "/")) std::abort();  // a file from outside was read
  }
  PanelJob panel;
  if (jobfile_prepare_output(panel, job)) (void)jobfile_text(panel);
  return 0;
}
