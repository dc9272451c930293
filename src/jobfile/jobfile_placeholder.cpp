// Stands in for the job file until its reader lands: no input is taken for a job file.
#include "jobfile/jobfile.h"

namespace kestrow {

bool jobfile_is_job_file(const std::string&) { return false; }
bool jobfile_load(const std::string&) { return false; }
bool jobfile_prepare_output(std::string& job_path, const std::string&) {
  job_path.clear();
  return false;
}
bool jobfile_set_panel_size(const std::string&, int, int, PointMM) { return false; }
bool jobfile_add_file(const std::string&, const std::string&, const LayerFile&) { return false; }

}  // namespace kestrow
