// Benchmark of the output path, against cat writing the same bytes into one file. Run by hand, never in CI:
//
//   panel_bench [statements] [scratch directory] [runs]
//       A generated copper layer of `statements` statements (default 500000) is loaded and written as an
//       8 x 8 panel.
//   panel_bench --board <folder> [--grid C:R] [--runs N] [--rotate A] [--kestrow <program>]
//               [--scratch <directory>]
//       The board in the folder (its job file when it has one, which must then name every file; otherwise
//       every file) is panelized by the kestrow program (default: the one built beside this one) on a 4 x 4
//       grid, exactly as a user runs it. Each run is paired with one on the same files packed into a zip
//       archive (deflated, as archives come), and the archive's reading alone (listing and inflating every
//       member in memory, in this process) is timed too: reading from a zip should cost no more than that.
//       A third run turns every copy (`-rotate A`, default 90; 0 leaves it out), which rewrites every
//       coordinate, aperture and macro instead of copying the body's bytes; it has its own cat and ratio.
//   panel_bench --design <folder>[:copies] [--design <folder>[:copies] ...] [--fit WxH] [--runs N]
//               [--kestrow <program>] [--scratch <directory>]
//       Several boards in one panel: each folder is copied beside the others and named as a design of its
//       own (`-design <folder> -copies <copies>`, one copy by default), in the order given, exactly as a user
//       runs it; `--fit` is passed on as `-fit`, which wraps the rows. A run the program refuses ends the
//       benchmark with the program's errors.
//
// Every run of the panel step is followed by one `cat` of all its output files into one file, reading them
// from the page cache as the panel step reads its input; the figures are the medians of `--runs` (default 5)
// such pairs. The peak resident memory is the panel step's own, measured as a child process.

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "archive/zip_writer.h"
#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"
#include "layers/report.h"

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 8;
constexpr int kRows = 8;
constexpr double kPitchMM = 102.0;  // a 100 mm board plus 2 mm spacing

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A copper layer of `statements` body statements: traces, pads, arcs and aperture changes on a 100 mm board.
bool generate(const std::string& path, long statements) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fputs("%TF.FileFunction,Copper,L1,Top*%\n%FSLAX46Y46*%\n%MOMM*%\n%LPD*%\nG01*\n", f);
  for (int d = 10; d < 20; ++d) std::fprintf(f, "%%ADD%dC,0.%03d*%%\n", d, 100 + 20 * d);
  unsigned seed = 12345;
  auto next = [&seed](long range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<long>((seed >> 8) % static_cast<unsigned>(range));
  };
  long written = 0;
  while (written < statements) {
    long x = next(100000000);
    long y = next(100000000);
    switch (next(8)) {
      case 0:
        std::fprintf(f, "D%ld*\n", 10 + next(10));
        ++written;
        break;
      case 1:
        std::fprintf(f, "X%ldY%ldD03*\n", x, y);
        ++written;
        break;
      case 2:
        std::fprintf(f, "G03*\nX%ldY%ldI%ldJ%ldD01*\nG01*\n", x, y, next(2000000) - 1000000, next(2000000) - 1000000);
        written += 3;
        break;
      default:
        std::fprintf(f, "X%ldY%ldD02*\nX%ldY%ldD01*\n", x, y, x + next(5000000), y);
        written += 2;
        break;
    }
  }
  std::fputs("M02*\n", f);
  return std::fclose(f) == 0;
}

// The measured step of the synthetic benchmark: load the layer and write the panel file, as the output pass
// does for a copper layer. Prints the load time.
int panel(const std::string& input, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  kestrow::LayerStore store;
  if (!kestrow::load_gerber_file(store, input, std::nullopt)) return 1;
  kestrow::LayerFile& layer = *store.at(0);
  double load = seconds_since(start);
  kestrow::OutputFile out;
  if (!out.open(output)) return 1;
  kestrow::write_header(out, layer);
  kestrow::CopyContext context;  // one per output file, as the output pass has it
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!kestrow::write_layer_copy(out, layer, column * kPitchMM, row * kPitchMM, context)) return 1;
    }
  }
  kestrow::write_end_of_file(out);
  if (!out.close()) return 1;
  std::printf("%.3f\n", load);
  return 0;
}

/// How one child process went.
struct Measured {
  bool ok = false;       // it ran and exited with status 0
  int exit_code = -1;    // its exit status, -1 when a signal ended it
  double seconds = 0;    // wall time from start to exit
  double cpu = 0;        // user plus system time
  long max_rss_kib = 0;  // its peak resident memory
};

// Runs `args` in `directory` with standard output going to `output` (and standard error to `log`), and
// waits for it.
Measured run_process(const std::vector<std::string>& args, const fs::path& directory, const fs::path& output,
                     const fs::path& log) {
  Measured m;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return m;
  if (pid == 0) {
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return m;
  m.seconds = seconds_since(start);
  m.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  m.ok = m.exit_code == 0;
  m.max_rss_kib = usage.ru_maxrss;
  m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return m;
}

// The processor time of the calling thread, which a busy machine does not stretch as it does wall time.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

uintmax_t total_size(const std::vector<fs::path>& files) {
  uintmax_t sum = 0;
  for (const fs::path& f : files) sum += fs::file_size(f);
  return sum;
}

/// The figures of a benchmark, printed by `report_figures`.
struct Figures {
  std::vector<double> panel;      // seconds of each run of the panel step
  std::vector<double> cat;        // seconds of each cat
  std::vector<double> panel_cpu;  // the same in processor time (user plus system), steadier on a busy machine
  std::vector<double> cat_cpu;
  long max_rss_kib = 0;  // the largest peak of all panel runs
  uintmax_t input_bytes = 0;
  uintmax_t output_bytes = 0;
};

// `target`: the largest ratio to cat the step may take.
void report_figures(const Figures& f, int target = 2) {
  const double mib = 1024.0 * 1024.0;
  const double panel = median(f.panel);
  const double cat = median(f.cat);
  const double rss = f.max_rss_kib * 1024.0;
  const double rss_limit = 2 * static_cast<double>(f.input_bytes) + 16 * mib;
  std::printf("input:  %.1f MiB\n", f.input_bytes / mib);
  std::printf("output: %.1f MiB\n", f.output_bytes / mib);
  std::printf("runs:   %zu; panel", f.panel.size());
  for (double s : f.panel) std::printf(" %.3f", s);
  std::printf(" s; cat");
  for (double s : f.cat) std::printf(" %.3f", s);
  std::printf(" s\n");
  std::printf("panel:  %.3f s median, %.0f MiB/s written\n", panel, f.output_bytes / mib / panel);
  std::printf("cat:    %.3f s median, %.0f MiB/s written\n", cat, f.output_bytes / mib / cat);
  std::printf("time:   %.2f x cat (target at most %d)\n", panel / cat, target);
  std::printf("cpu:    panel %.3f s, cat %.3f s median: %.2f x cat\n", median(f.panel_cpu), median(f.cat_cpu),
              median(f.panel_cpu) / median(f.cat_cpu));
  std::printf("memory: peak RSS %.1f MiB, limit 2 x input + 16 MiB = %.1f MiB (%s)\n", rss / mib, rss_limit / mib,
              rss <= rss_limit ? "within" : "OVER");
}

// One cat of `files` into `copy`; false when it failed.
bool time_cat(const std::vector<fs::path>& files, const fs::path& directory, const fs::path& copy, Figures& f) {
  std::vector<std::string> args = {"cat"};
  for (const fs::path& p : files) args.push_back(p.string());
  Measured m = run_process(args, directory, copy, directory / "cat.log");
  fs::remove(copy);
  if (!m.ok) return false;
  f.cat.push_back(m.seconds);
  f.cat_cpu.push_back(m.cpu);
  return true;
}

// Why a run of the program failed: its exit status and the errors it gave (every line from the first
// ERROR), so that a refused panel reads as such and not as a broken benchmark.
void report_refusal(const Measured& m, const fs::path& log) {
  std::string text;
  if (!kestrow::read_file_bytes(log.string(), text)) text.clear();
  const size_t first = text.find("ERROR");
  if (m.exit_code < 0) {
    std::fprintf(stderr, "kestrow did not run to its end (a signal, or it could not be started)\n");
  } else {
    std::fprintf(stderr, "kestrow refused the panel (exit code %d):\n", m.exit_code);
  }
  std::fprintf(stderr, "%s", first == std::string::npos ? text.c_str() : text.c_str() + first);
  std::fprintf(stderr, "(the whole log: %s)\n", log.c_str());
}

int synthetic(const std::string& self, long statements, const fs::path& dir, int runs) {
  fs::create_directories(dir);
  const fs::path input = dir / "board.gtl";
  const fs::path output = dir / "panel_board.gtl";
  if (!generate(input.string(), statements)) {
    std::fprintf(stderr, "cannot write %s\n", input.c_str());
    return 1;
  }
  Figures f;
  f.input_bytes = fs::file_size(input);
  for (int run = 0; run < runs; ++run) {
    Measured m =
        run_process({self, "--panel", input.string(), output.string()}, dir, dir / "load.txt", dir / "panel.log");
    if (!m.ok) {
      std::fprintf(stderr, "the panel step failed (see %s)\n", (dir / "panel.log").c_str());
      return 1;
    }
    f.panel.push_back(m.seconds);
    f.panel_cpu.push_back(m.cpu);
    f.max_rss_kib = std::max(f.max_rss_kib, m.max_rss_kib);
    f.output_bytes = fs::file_size(output);
    if (!time_cat({output}, dir, dir / "cat_copy.gtl", f)) return 1;
  }
  std::printf("synthetic copper layer: %ld statements, %d x %d panel\n", statements, kColumns, kRows);
  report_figures(f);
  fs::remove(output);
  return 0;
}

/// The options of the real-board benchmark.
struct BoardOptions {
  fs::path board;
  std::string grid = "4:4";
  int runs = 5;
  std::string rotate = "90";  // "0": no turned runs
  std::string kestrow;
  fs::path scratch = "/tmp/kestrow_bench_board";
  std::vector<std::string> designs;  // `--design` values, in order: the designs mode
  std::string fit;                   // `--fit`: the panel's largest size, given to the program as `-fit`
};

// The output files of a run, all beginning with "panel_".
std::vector<fs::path> panel_outputs(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename().string().starts_with("panel_")) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

int real_board(const BoardOptions& o) {
  if (!fs::is_directory(o.board)) {
    std::fprintf(stderr, "%s is not a folder\n", o.board.c_str());
    return 1;
  }
  // A job file names its files relative to the working directory, and every output lands there.
  const fs::path work = o.scratch / "board";
  fs::remove_all(o.scratch);
  fs::create_directories(work);
  std::vector<fs::path> files;
  std::vector<fs::path> jobs;
  for (const auto& entry : fs::directory_iterator(o.board)) {
    if (!entry.is_regular_file() || entry.path().filename().string().starts_with("panel_")) continue;
    fs::copy_file(entry.path(), work / entry.path().filename());
    files.push_back(entry.path().filename());
    if (entry.path().extension() == ".gbrjob") jobs.push_back(entry.path().filename());
  }
  std::sort(files.begin(), files.end());
  Figures f;
  for (const fs::path& p : files) f.input_bytes += fs::file_size(work / p);
  std::vector<std::string> args = {o.kestrow, "-grid", o.grid};
  for (const fs::path& p : jobs.size() == 1 ? jobs : files) args.push_back(p.string());
  // The same files as one archive beside them, for the runs that read it.
  std::vector<kestrow::ArchiveEntry> entries;
  for (const fs::path& p : files) entries.push_back({p.string(), (work / p).string()});
  kestrow::OutputFile zip_out;
  if (!zip_out.open((work / "board.zip").string()) || !kestrow::write_zip_archive(entries, zip_out) ||
      !zip_out.close()) {
    std::fprintf(stderr, "cannot write %s\n", (work / "board.zip").c_str());
    return 1;
  }
  std::vector<std::string> zip_args = {o.kestrow, "-grid", o.grid, "board.zip"};
  std::string zip_bytes;
  if (!kestrow::read_file_bytes((work / "board.zip").string(), zip_bytes)) return 1;
  std::vector<double> zip_panel;
  std::vector<double> zip_cpu;
  std::vector<double> inflate;
  const bool turned = o.rotate != "0";
  std::vector<std::string> turned_args = {o.kestrow, "-grid", o.grid, "-rotate", o.rotate};
  turned_args.insert(turned_args.end(), args.begin() + 3, args.end());
  Figures t;
  t.input_bytes = f.input_bytes;

  for (int run = 0; run < o.runs; ++run) {
    for (const fs::path& p : panel_outputs(work)) fs::remove(p);
    Measured m = run_process(args, work, o.scratch / "kestrow.out", o.scratch / "kestrow.log");
    if (!m.ok) {
      report_refusal(m, o.scratch / "kestrow.log");
      return 1;
    }
    f.panel.push_back(m.seconds);
    f.panel_cpu.push_back(m.cpu);
    f.max_rss_kib = std::max(f.max_rss_kib, m.max_rss_kib);
    std::vector<fs::path> outputs = panel_outputs(work);
    f.output_bytes = total_size(outputs);
    if (!time_cat(outputs, work, o.scratch / "cat_copy", f)) return 1;
    for (const fs::path& p : outputs) fs::remove(p);
    Measured z = run_process(zip_args, work, o.scratch / "kestrow.out", o.scratch / "kestrow.log");
    if (!z.ok) {
      report_refusal(z, o.scratch / "kestrow.log");
      return 1;
    }
    zip_panel.push_back(z.seconds);
    zip_cpu.push_back(z.cpu);
    const double start = thread_cpu_seconds();
    if (!kestrow::read_zip_archive("board.zip", zip_bytes.data(), zip_bytes.size())) return 1;
    inflate.push_back(thread_cpu_seconds() - start);
    if (!turned) continue;
    for (const fs::path& p : panel_outputs(work)) fs::remove(p);
    Measured r = run_process(turned_args, work, o.scratch / "kestrow.out", o.scratch / "kestrow.log");
    if (!r.ok) {
      report_refusal(r, o.scratch / "kestrow.log");
      return 1;
    }
    t.panel.push_back(r.seconds);
    t.panel_cpu.push_back(r.cpu);
    t.max_rss_kib = std::max(t.max_rss_kib, r.max_rss_kib);
    std::vector<fs::path> turned_outputs = panel_outputs(work);
    t.output_bytes = total_size(turned_outputs);
    if (!time_cat(turned_outputs, work, o.scratch / "cat_copy", t)) return 1;
  }
  std::printf("board %s: %zu files, grid %s, %zu output files\n", o.board.c_str(), files.size(), o.grid.c_str(),
              panel_outputs(work).size());
  report_figures(f);
  const double mib = 1024.0 * 1024.0;
  std::printf(
      "zip:    the same files as one archive of %.1f MiB: panel %.3f s median (cpu %.3f s), %+.3f s over\n"
      "        the loose files (cpu %+.3f s); reading the archive alone (cpu) %.3f s median\n",
      zip_bytes.size() / mib, median(zip_panel), median(zip_cpu), median(zip_panel) - median(f.panel),
      median(zip_cpu) - median(f.panel_cpu), median(inflate));
  if (turned) {
    std::printf("\nturned by %s degrees (-rotate %s), grid %s:\n", o.rotate.c_str(), o.rotate.c_str(), o.grid.c_str());
    report_figures(t, 3);
  }
  return 0;
}

/// One design of the designs mode: its folder and copies.
struct DesignSpec {
  fs::path folder;
  std::string copies = "1";
};

// "<folder>[:copies]"; nothing when the copies are not a whole number of at least 1.
std::optional<DesignSpec> design_spec(const std::string& value) {
  DesignSpec d;
  d.folder = value;
  const size_t colon = value.rfind(':');
  if (colon != std::string::npos && colon + 1 < value.size() &&
      value.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    d.folder = value.substr(0, colon);
    d.copies = value.substr(colon + 1);
    if (std::atoi(d.copies.c_str()) < 1) return std::nullopt;
  }
  d.folder = fs::absolute(d.folder);
  return d;
}

int several_designs(const BoardOptions& o) {
  std::vector<DesignSpec> designs;
  for (const std::string& value : o.designs) {
    std::optional<DesignSpec> d = design_spec(value);
    if (!d || !fs::is_directory(d->folder)) {
      std::fprintf(stderr, "%s is not a folder with a number of copies of at least 1\n", value.c_str());
      return 1;
    }
    designs.push_back(*d);
  }
  // Each folder is copied under a name of its own into the working directory, where the outputs land.
  const fs::path work = o.scratch / "panel";
  fs::remove_all(o.scratch);
  fs::create_directories(work);
  Figures f;
  std::vector<std::string> args = {o.kestrow};
  if (!o.fit.empty()) args.insert(args.end(), {"-fit", o.fit});
  std::string described;
  for (size_t i = 0; i < designs.size(); ++i) {
    const std::string name = std::to_string(i + 1) + "-" + designs[i].folder.filename().string();
    fs::create_directories(work / name);
    for (const auto& entry : fs::directory_iterator(designs[i].folder)) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with("panel_")) continue;
      fs::copy_file(entry.path(), work / name / entry.path().filename());
      f.input_bytes += entry.file_size();
    }
    args.insert(args.end(), {"-design", name, "-copies", designs[i].copies});
    described += (i == 0 ? "" : ", ") + designs[i].folder.string() + " x " + designs[i].copies;
  }
  for (int run = 0; run < o.runs; ++run) {
    for (const fs::path& p : panel_outputs(work)) fs::remove(p);
    Measured m = run_process(args, work, o.scratch / "kestrow.out", o.scratch / "kestrow.log");
    if (!m.ok) {
      report_refusal(m, o.scratch / "kestrow.log");
      return 1;
    }
    f.panel.push_back(m.seconds);
    f.panel_cpu.push_back(m.cpu);
    f.max_rss_kib = std::max(f.max_rss_kib, m.max_rss_kib);
    std::vector<fs::path> outputs = panel_outputs(work);
    f.output_bytes = total_size(outputs);
    if (!time_cat(outputs, work, o.scratch / "cat_copy", f)) return 1;
  }
  std::printf("%zu design(s) in one panel: %s; %zu output files\n", designs.size(), described.c_str(),
              panel_outputs(work).size());
  report_figures(f, 3);
  return 0;
}

std::optional<BoardOptions> board_options(int argc, char** argv) {
  BoardOptions o;
  o.kestrow = (fs::absolute(fs::path(argv[0])).parent_path().parent_path() / "kestrow").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i];
    std::string value = argv[i + 1];
    if (name == "--board") {
      o.board = fs::absolute(value);
    } else if (name == "--design") {
      o.designs.push_back(value);
    } else if (name == "--fit") {
      o.fit = value;
    } else if (name == "--grid") {
      o.grid = value;
    } else if (name == "--runs") {
      o.runs = std::max(1, std::atoi(value.c_str()));
    } else if (name == "--rotate") {
      o.rotate = value;
    } else if (name == "--kestrow") {
      o.kestrow = fs::absolute(value).string();
    } else if (name == "--scratch") {
      o.scratch = fs::absolute(value);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || o.board.empty() == o.designs.empty()) return std::nullopt;
  if (!o.designs.empty() && o.scratch == "/tmp/kestrow_bench_board") o.scratch = "/tmp/kestrow_bench_designs";
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--panel") return panel(argv[2], argv[3]);
  if (argc > 1 && std::string(argv[1]).starts_with("--")) {
    auto options = board_options(argc, argv);
    if (!options) {
      std::fprintf(stderr,
                   "usage: panel_bench [statements] [scratch directory] [runs]\n"
                   "       panel_bench --board <folder> [--grid C:R] [--runs N] [--rotate A] "
                   "[--kestrow <program>] [--scratch <directory>]\n"
                   "       panel_bench --design <folder>[:copies] [--design ...] [--fit WxH] [--runs N] "
                   "[--kestrow <program>] [--scratch <directory>]\n");
      return 2;
    }
    return options->designs.empty() ? real_board(*options) : several_designs(*options);
  }
  const long statements = argc > 1 ? std::atol(argv[1]) : 500000;
  const fs::path dir = argc > 2 ? argv[2] : "/tmp/kestrow_bench";
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  return synthetic(fs::absolute(argv[0]).string(), statements, fs::absolute(dir), runs);
}
