/*
 * Builds the layer table and settles one naming rule for copper layers. add_new_layer_rows appends
 * rows for store files in the order the run met them and advances a sequence mark. row_of turns a
 * row into five cells, and layer_table_lines pads each column to its widest cell plus two spaces.
 * settle_numbered_copper must run before the table is shown, because it rewrites a file function
 * that the table prints.
 */
#include "driver/layer_table.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "layers/layer_kind.h"
#include "layers/report.h"

namespace kestrow {

namespace {

// The three copper kinds share one word; the side column tells them apart.
const char* kind_word(LayerKind kind, FunctionSource source) {
  switch (kind) {
    case LayerKind::Profile: return "profile";
    case LayerKind::CopperTop:
    case LayerKind::CopperBottom:
    case LayerKind::CopperInner: return "copper";
    case LayerKind::SoldermaskTop:
    case LayerKind::SoldermaskBottom: return "soldermask";
    case LayerKind::LegendTop:
    case LayerKind::LegendBottom: return "legend";
    case LayerKind::PasteTop:
    case LayerKind::PasteBottom: return "paste";
    case LayerKind::PlatedDrill: return "plated drill";
    case LayerKind::NonPlatedDrill: return "non-plated drill";
    case LayerKind::Undetermined: break;
  }
  // Set to "other" by hand: copied without panel features, as a file of no known function is.
  return source == FunctionSource::Option ? "other" : "unknown";
}

const char* side_word(LayerKind kind) {
  switch (kind) {
    case LayerKind::CopperTop:
    case LayerKind::SoldermaskTop:
    case LayerKind::LegendTop:
    case LayerKind::PasteTop: return "top";
    case LayerKind::CopperBottom:
    case LayerKind::SoldermaskBottom:
    case LayerKind::LegendBottom:
    case LayerKind::PasteBottom: return "bottom";
    case LayerKind::CopperInner: return "inner";
    // Kinds with no side, such as profile and drill, show "-".
    default: return "-";
  }
}

std::string with_tool(const char* how, const std::string& tool) {
  // With no tool, or the tool "name", only the method is shown; ImageName with named_by "Allegro"
  // gives "%IN (Allegro)".
  return tool.empty() || tool == "name" ? std::string(how) : std::string(how) + " (" + tool + ")";
}

std::string decided_by(const LayerFile& file) {
  switch (file.function_source) {
    case FunctionSource::Attribute: return "attribute";
    case FunctionSource::JobFile: return "job file";
    case FunctionSource::LayerName: return "%LN";
    case FunctionSource::ImageName: return with_tool("%IN", file.named_by);
    case FunctionSource::AttributeComment: return "attribute comment";
    case FunctionSource::HeaderComment: return with_tool("header comment", file.named_by);
    case FunctionSource::PlatingComment: return "plating comment";
    case FunctionSource::Name: return with_tool("name", file.named_by);
    case FunctionSource::Option: return "-layer";
    case FunctionSource::Assumed: return "content (no plating mark)";
    case FunctionSource::None: break;
  }
  return "-";
}

using Row = std::array<std::string, 5>;

Row row_of(const InputRow& input) {
  // Rows that are not layers take their kind and method from the row; side and function are "-".
  if (input.layer == nullptr) return {input.name, input.kind, "-", "-", input.decided_by};
  const LayerFile& file = *input.layer;
  const LayerKind kind = layer_kind_of(file.file_function);
  std::string function = file.file_function && !file.file_function->empty() ? *file.file_function : "-";
  return {file.name, kind_word(kind, file.function_source), side_word(kind), function, decided_by(file)};
}

// The copper layer number of a Zuken layer read by its name, or 0.
int zuken_copper_number(const LayerFile& file) {
  // Only files whose function came from their name with named_by "Zuken" count; every other file
  // gives 0 and is ignored.
  if (file.function_source != FunctionSource::Name || file.named_by != "Zuken" || !file.file_function) return 0;
  const std::string& f = *file.file_function;
  if (!f.starts_with("Copper,L")) return 0;
  int number = 0;
  // 8 skips "Copper,L". from_chars stops at the first non-digit, so "Copper,L4,Inr" gives 4, and a
  // missing number leaves 0.
  std::from_chars(f.data() + 8, f.data() + f.size(), number);
  return number;
}

}  // namespace

void add_new_layer_rows(const LayerStore& store, size_t& seen, std::vector<InputRow>& rows) {
  std::vector<const LayerFile*> joined;
  // The store's order is not the order files were met, so files are collected by sequence number
  // and then sorted.
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    if (file->sequence >= seen) joined.push_back(file);
  }
  std::sort(joined.begin(), joined.end(),
            [](const LayerFile* a, const LayerFile* b) { return a->sequence < b->sequence; });
  for (const LayerFile* file : joined) {
    InputRow row;
    row.layer = file;
    rows.push_back(std::move(row));
    // `seen` ends one past the last file added; with no new files it stays as it was.
    seen = file->sequence + 1;
  }
}

void settle_numbered_copper(LayerStore& store) {
  LayerFile* bottom = nullptr;
  // Starting at 1 means only numbers above 1 qualify, so a set with only layer 1 has no bottom. On
  // a tie, the first file found keeps the place.
  int highest = 1;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    const int number = zuken_copper_number(*file);
    if (number > highest) {
      highest = number;
      bottom = file;
    }
  }
  // The whole function is replaced: "Copper,L4,Inr" becomes "Copper,L4,Bot,Signal".
  if (bottom != nullptr) bottom->file_function = "Copper,L" + std::to_string(highest) + ",Bot,Signal";
}

std::vector<std::string> layer_table_lines(const std::vector<InputRow>& rows) {
  // The header row counts toward the column widths.
  std::vector<Row> table = {{"file", "kind", "side", "function", "decided by"}};
  for (const InputRow& input : rows) table.push_back(row_of(input));
  std::array<size_t, 5> width{};
  for (const Row& row : table) {
    for (size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  std::vector<std::string> lines;
  for (const Row& row : table) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // The last column gets no padding, so lines have no trailing spaces. A "file" header in a
      // 13-wide column is followed by 11 spaces.
      if (c + 1 < row.size()) line.append(width[c] - row[c].size() + 2, ' ');
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void report_layer_table(const std::vector<InputRow>& rows) {
  // File names pass as an argument, so a "%" in them is never read as a format.
  for (const std::string& line : layer_table_lines(rows)) report(Info, "%s", line.c_str());
}

}  // namespace kestrow
