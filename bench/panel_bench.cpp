// Benchmark of the step-and-repeat output path: a large generated copper layer is loaded and written as an
// 8 x 8 panel, and compared with cat writing the same bytes. Run by hand:
//
//   panel_bench [statements] [scratch directory]
//
// The measured step runs in a child process (this program again, with --panel), so that its peak resident
// memory is not mixed up with the generation of the input.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/report.h"
#include "gerber/gerber_file.h"
#include "gerber/layer_copy.h"
#include "layers/layer_store.h"
#include "layers/output_file.h"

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

// The measured step: load the layer and write the panel file, as the output pass does for a copper layer.
int panel(const std::string& input, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  if (!kestrow::load_gerber_file(input, std::nullopt)) return 1;
  kestrow::LayerFile& layer = *kestrow::layer_file_at(0);
  double load = seconds_since(start);
  kestrow::OutputFile out;
  if (!out.open(output)) return 1;
  kestrow::write_header(out, layer);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!kestrow::write_layer_copy(out, layer, column * kPitchMM, row * kPitchMM)) return 1;
    }
  }
  kestrow::write_end_of_file(out);
  if (!out.close()) return 1;
  double total = seconds_since(start);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.3f %.3f %ld\n", load, total, usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--panel") return panel(argv[2], argv[3]);
  const long statements = argc > 1 ? std::atol(argv[1]) : 500000;
  const std::filesystem::path dir = argc > 2 ? argv[2] : "/tmp/kestrow_bench";
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "board.gtl").string();
  const std::string output = (dir / "panel_board.gtl").string();
  const std::string copy = (dir / "cat_copy.gtl").string();
  if (!generate(input, statements)) {
    std::fprintf(stderr, "cannot write %s\n", input.c_str());
    return 1;
  }

  const std::string measure = "'" + std::string(argv[0]) + "' --panel '" + input + "' '" + output + "' > '" +
                              (dir / "panel.txt").string() + "'";
  if (std::system(measure.c_str()) != 0) {
    std::fprintf(stderr, "the panel step failed\n");
    return 1;
  }
  double load = 0;
  double total = 0;
  long rss_kib = 0;
  std::FILE* figures = std::fopen((dir / "panel.txt").c_str(), "r");
  if (figures == nullptr || std::fscanf(figures, "%lf %lf %ld", &load, &total, &rss_kib) != 3) return 1;
  std::fclose(figures);

  // cat writes the same bytes, read from the page cache as the panel step reads its input.
  auto start = std::chrono::steady_clock::now();
  if (std::system(("cat '" + output + "' > '" + copy + "'").c_str()) != 0) return 1;
  double cat = seconds_since(start);

  const double input_bytes = static_cast<double>(std::filesystem::file_size(input));
  const double output_bytes = static_cast<double>(std::filesystem::file_size(output));
  const double mib = 1024.0 * 1024.0;
  const double rss = rss_kib * 1024.0;
  const double rss_limit = 2 * input_bytes + 16 * mib;
  std::printf("input:  %ld statements, %.1f MiB\n", statements, input_bytes / mib);
  std::printf("output: %d x %d panel, %.1f MiB\n", kColumns, kRows, output_bytes / mib);
  std::printf("panel:  %.3f s (load %.3f s), %.0f MiB/s written\n", total, load, output_bytes / mib / total);
  std::printf("cat:    %.3f s, %.0f MiB/s written\n", cat, output_bytes / mib / cat);
  std::printf("time:   %.2f x cat (target at most 3)\n", total / cat);
  std::printf("memory: peak RSS %.1f MiB, limit 2 x input + 16 MiB = %.1f MiB (%s)\n", rss / mib, rss_limit / mib,
              rss <= rss_limit ? "within" : "OVER");
  std::filesystem::remove(output);
  std::filesystem::remove(copy);
  return 0;
}
