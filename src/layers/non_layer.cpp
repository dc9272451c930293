/*
 * Sorts out input files that are no layer by checking, in a fixed order, the bytes a file begins
 * with, the ending of its lower-cased file name, a job-file marker, then its first line and its
 * name, giving up before the last two as soon as the head shows Gerber statements or drill
 * commands.
 */
#include "layers/non_layer.h"

#include <string>

#include "layers/layer_name.h"
#include "layers/text.h"

namespace kestrow {

namespace {

constexpr const char* kReport = "a text report";
constexpr const char* kApertures = "an aperture list";

struct Extension {
  std::string_view extension;
  const char* what;
};

// Matched against the lower-cased file name, so ".APR" or ".Tool" count too.
constexpr Extension kExtensions[] = {
    {".rep", kReport},
    {".drr", kReport},
    {".rul", kReport},
    {".ldp", kReport},
    {".gpi", kReport},
    {".dri", kReport},
    {".apr", kApertures},
    {".gap", kApertures},
    {".apt", kApertures},
    {".tool", kApertures},
    {".dsn", "a Specctra design file"},
    {".pcb", "a board design file"},
    {".ipc", "an IPC-D-356 netlist"},
};

// The first non-blank line of `text` without its line end; all that is left when no line end
// follows.
std::string_view first_line(std::string_view text) {
  size_t pos = skip_blanks(text);
  text.remove_prefix(pos);
  size_t end = text.find_first_of("\r\n");
  return end == std::string_view::npos ? text : text.substr(0, end);
}

// "D10   ROUNDED  13,000 ...": an aperture number, blanks, then a shape name.
bool is_aperture_line(std::string_view line) {
  // Example: "D10   ROUNDED" passes (digits up to index 3, blanks, then 'R'); "D10*" fails at the
  // '*' and "D1 is the diode" at the lower-case 'i'.
  if (line.size() < 4 || line[0] != 'D' || !is_digit(line[1])) return false;
  size_t pos = 1;
  while (pos < line.size() && is_digit(line[pos])) ++pos;
  if (pos >= line.size() || (line[pos] != ' ' && line[pos] != '\t')) return false;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  return pos < line.size() && line[pos] >= 'A' && line[pos] <= 'Z';
}

/// Documents and pictures by the bytes they begin with, which no Gerber or drill file begins with.
struct Signature {
  std::string_view start;
  const char* what;
};

constexpr Signature kSignatures[] = {
    {"%PDF-", "a PDF document"},          {"%!", "a PostScript document"}, {"\x89PNG\r\n\x1a\n", "a picture (PNG)"},
    {"\xff\xd8\xff", "a picture (JPEG)"}, {"GIF87a", "a picture (GIF)"},   {"GIF89a", "a picture (GIF)"},
    {"II*\0", "a picture (TIFF)"},        {"MM\0*", "a picture (TIFF)"},
};

}  // namespace

std::optional<NonLayer> non_layer_kind(std::string_view path, std::string_view head) {
  for (const Signature& row : kSignatures) {
    // Checked before the name, so these report by_name false whatever the file is called.
    if (head.starts_with(row.start)) return NonLayer{row.what, false};
  }
  const std::string name = to_lower_ascii(base_name_of(path));
  for (const Extension& row : kExtensions) {
    if (name.ends_with(row.extension)) return NonLayer{row.what, true};
  }
  if (head.find("%TF.FileFunction,JobInfo") != std::string_view::npos) return NonLayer{"an X2 job file", false};
  // A '*' or "M48" anywhere in the head marks Gerber or drill syntax; such a file goes to the
  // layer loaders even when its name holds "report".
  const bool statements = head.find('*') != std::string_view::npos || head.find("M48") != std::string_view::npos;
  if (statements) return std::nullopt;
  if (is_aperture_line(first_line(head))) return NonLayer{kApertures, false};
  // Reached only when the head has no statements and its first line is no aperture line.
  if (name.find("report") != std::string::npos) return NonLayer{kReport, true};
  return std::nullopt;
}

bool is_plain_text(std::string_view head) {
  if (head.empty()) return false;
  for (char c : head) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, which lets UTF-8 through; tab, line feed, carriage return and form
    // feed are the only control characters allowed.
    if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
  }
  return true;
}

}  // namespace kestrow
