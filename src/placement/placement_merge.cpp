/*
 * Plans and writes panel placement files built from several designs. plan_placement_merge picks a
 * lead design, makes each of its files an output, and for every other design picks, per side the
 * output takes, one source file. write_merged_placement_to then writes an output's head and the
 * lead's own copies. After that come every source row for every copy, each rewritten onto a model
 * row of the output's side and moved into the output's unit, and then fiducials and the tail. The
 * plan must come first: the writer trusts its sources and side flags.
 */
#include "placement/placement_merge.h"

#include <algorithm>

#include "placement/placement_fields.h"
#include "placement/placement_reader.h"
#include "placement/placement_rows.h"

namespace kestrow {

namespace {

// Side sets are bit masks: top 1, bottom 2, both 3, and 0 for none known.
constexpr unsigned kTop = 1;
constexpr unsigned kBottom = 2;

constexpr unsigned side_bit(PlacementSide side) { return side == PlacementSide::Top ? kTop : kBottom; }

// Lowers ASCII letters only; other bytes, UTF-8 ones included, pass unchanged.
std::string lowered(std::string_view text) {
  std::string out;
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// A column name as compared across files: any case, without blanks, '-', '_', '.', quotes or a unit in
// brackets at its end ("Center-X(mm)" and "center x" are one name).
std::string name_key(std::string_view name) {
  std::string out;
  for (char c : lowered(name)) {
    if (c != ' ' && c != '\t' && c != '-' && c != '_' && c != '.' && c != '"') out += c;
  }
  // Example: "Center-X(mm)" becomes "centerx(mm)", its last '(' is at 7, and the key is "centerx".
  // A name that is a bracket group alone (open at 0) is kept whole rather than left empty.
  if (!out.empty() && (out.back() == ')' || out.back() == ']')) {
    size_t open = out.find_last_of(out.back() == ')' ? '(' : '[');
    if (open != std::string::npos && open > 0) out.erase(open);
  }
  return out;
}

// Compares column indices, and the order of the coordinate columns too.
bool same_columns(const PlacementColumns& a, const PlacementColumns& b) {
  return a.designator == b.designator && a.side == b.side && a.rotation == b.rotation && a.value == b.value &&
         a.package == b.package && a.description == b.description && a.x == b.x && a.y == b.y;
}

// Whether rows of `b` may stand for rows of `a`: the same format, separator, columns and names.
bool same_layout(const PlacementFile& a, const PlacementFile& b) {
  // Column names are compared as written, not by name_key, so headers that differ only in case or
  // unit make two files unlike.
  return a.format == b.format && a.separator == b.separator && a.unit == b.unit && same_columns(a.columns, b.columns) &&
         a.column_names == b.column_names;
}

// Without a side asked, this gives the first row of either side; nullptr when no row matches.
const PlacementRow* first_row(const PlacementFile& file, std::optional<PlacementSide> side) {
  for (const PlacementRow& row : file.rows) {
    if (!side || row.side == *side) return &row;
  }
  return nullptr;
}

/// The row other parts of a side are written after: the file's first part of that side, else its first
/// part, else the same from another file of its design laid out alike.
struct Model {
  const PlacementFile* file = nullptr;
  const PlacementRow* row = nullptr;
};

// The own file is tried first. Within each candidate, a row of the asked side wins, then any row,
// before the next file is tried, so an own bottom row beats a sibling's top row. Gives an empty
// Model when no candidate has a row.
Model model_row(const PlacementMergeDesign& design, size_t index, PlacementSide side) {
  const PlacementFile& own = *design.files[index].file;
  std::vector<const PlacementFile*> candidates{&own};
  for (const PlacementMergeFile& other : design.files) {
    if (other.file != &own && same_layout(own, *other.file)) candidates.push_back(other.file);
  }
  for (const PlacementFile* file : candidates) {
    if (const PlacementRow* row = first_row(*file, side)) return {file, row};
    if (const PlacementRow* row = first_row(*file, std::nullopt)) return {file, row};
  }
  return {};
}

// Any mask other than 1 or 2, including 0, reads as both sides.
const char* sides_text(unsigned sides) {
  return sides == kTop ? "top parts only" : sides == kBottom ? "bottom parts only" : "parts of both sides";
}

}  // namespace

// Decides in order: the side the file states once; the sides of its rows, stopping once both are
// seen; for a file without rows, its name, with "bottom"/"back" tested before "top"/"front", so
// "top_and_bottom" reads as bottom; last, a side column means both sides, else top.
unsigned placement_file_sides(const PlacementMergeFile& merge_file) {
  const PlacementFile& file = *merge_file.file;
  if (file.file_side) return side_bit(*file.file_side);
  unsigned sides = 0;
  for (const PlacementRow& row : file.rows) {
    sides |= side_bit(row.side);
    if (sides == (kTop | kBottom)) break;
  }
  if (sides != 0) return sides;
  std::string name = lowered(merge_file.name);
  if (name.find("bottom") != std::string::npos || name.find("back") != std::string::npos) return kBottom;
  if (name.find("top") != std::string::npos || name.find("front") != std::string::npos) return kTop;
  return file.columns.side >= 0 ? kTop | kBottom : kTop;
}

PlacementMergePlan plan_placement_merge(const std::vector<PlacementMergeDesign>& designs) {
  PlacementMergePlan plan;
  auto has_parts = [](const PlacementMergeDesign& d) {
    return std::any_of(d.files.begin(), d.files.end(),
                       [](const PlacementMergeFile& f) { return !f.file->rows.empty(); });
  };
  // The lead is the first design with part rows, else the first with any file; with no files at
  // all the plan stays empty.
  auto first = std::find_if(designs.begin(), designs.end(), has_parts);
  if (first == designs.end()) {
    first =
        std::find_if(designs.begin(), designs.end(), [](const PlacementMergeDesign& d) { return !d.files.empty(); });
  }
  if (first == designs.end()) return plan;
  const size_t lead = static_cast<size_t>(first - designs.begin());
  const PlacementMergeDesign& lead_design = *first;
  // The sides each of the lead design's files takes from the others.
  std::vector<unsigned> takes;
  for (const PlacementMergeFile& f : lead_design.files) takes.push_back(placement_file_sides(f));
  // A side no lead file holds goes to the first lead file with a side column, which can write
  // either side. If none has one, the side stays untaken and the check below refuses parts of it.
  for (unsigned side : {kTop, kBottom}) {
    if (std::any_of(takes.begin(), takes.end(), [&](unsigned t) { return (t & side) != 0; })) continue;
    for (size_t i = 0; i < lead_design.files.size(); ++i) {
      if (lead_design.files[i].file->columns.side >= 0) {
        takes[i] |= side;
        break;
      }
    }
  }
  // Every part of another design needs a file that takes its side.
  for (size_t d = 0; d < designs.size(); ++d) {
    // The lead's own parts are already in its files; only other designs' parts need a file.
    if (d == lead) continue;
    for (const PlacementMergeFile& f : designs[d].files) {
      for (const PlacementRow& row : f.file->rows) {
        unsigned side = side_bit(row.side);
        // The first part whose side no lead file takes ends planning with an error naming every
        // lead file and what it holds; the line is 1-based.
        if (std::any_of(takes.begin(), takes.end(), [&](unsigned t) { return (t & side) != 0; })) continue;
        std::string names;
        for (const PlacementMergeFile& l : lead_design.files) {
          names +=
              (names.empty() ? "'" : ", '") + std::string(l.name) + "' (" + sides_text(placement_file_sides(l)) + ")";
        }
        plan.error = PlacementMergeError{
            std::string(f.name), row.line + 1,
            "part " + std::string(placement_row_values(*f.file, row).designator.substr(0, 40)) + " is a " +
                (side == kTop ? "top" : "bottom") +
                " part, and no placement file of the design that sets the panel's holds that side or has a side "
                "column to carry it: " +
                names};
        return plan;
      }
    }
  }
  for (size_t o = 0; o < lead_design.files.size(); ++o) {
    PlacementMergeOutput output{lead, o, {}};
    const PlacementMergeFile& out = lead_design.files[o];
    const unsigned out_sides = placement_file_sides(out);
    for (size_t d = 0; d < designs.size(); ++d) {
      if (d == lead) continue;
      std::vector<PlacementMergeSource> sources;
      for (unsigned side : {kTop, kBottom}) {
        // Only the sides this output takes are looked for.
        if ((takes[o] & side) == 0) continue;
        // One file per side: a design may give the same parts in two formats.
        std::optional<size_t> best;
        int best_rank = -1;
        for (size_t i = 0; i < designs[d].files.size(); ++i) {
          const PlacementMergeFile& f = designs[d].files[i];
          unsigned sides = placement_file_sides(f);
          if ((sides & side) == 0) continue;
          // A file holding exactly the output's sides scores 2 and one of the same format 1, and
          // ties keep the earlier file. Example: for a top-only KiCad CSV output, a both-sides
          // Altium file scores 0 and a top-only KiCad CSV 3.
          int rank = (sides == out_sides ? 2 : 0) + (f.file->format == out.file->format ? 1 : 0);
          if (rank > best_rank) {
            best = i;
            best_rank = rank;
          }
        }
        if (!best) continue;
        // A file that wins both sides becomes one source with both flags, so its rows are walked
        // once.
        auto known = std::find_if(sources.begin(), sources.end(),
                                  [&](const PlacementMergeSource& s) { return s.file == *best; });
        if (known == sources.end()) known = sources.insert(sources.end(), PlacementMergeSource{d, *best, false, false});
        (side == kTop ? known->top : known->bottom) = true;
      }
      // Sources are written in the design's file order, whichever side found them first.
      std::sort(sources.begin(), sources.end(),
                [](const PlacementMergeSource& a, const PlacementMergeSource& b) { return a.file < b.file; });
      for (const PlacementMergeSource& s : sources) {
        const PlacementFile& source = *designs[d].files[s.file].file;
        // A source without a row of the side it was picked for adds nothing, so no model row is
        // needed for it.
        bool carries = std::any_of(source.rows.begin(), source.rows.end(), [&](const PlacementRow& row) {
          return row.side == PlacementSide::Top ? s.top : s.bottom;
        });
        if (!carries) continue;
        // Checking top suffices: with either side asked, model_row falls back to any row, so a top
        // model exists exactly when a bottom one does.
        if (model_row(lead_design, o, PlacementSide::Top).row == nullptr) {
          plan.error = PlacementMergeError{std::string(out.name), 0,
                                           "the file holds no part whose row the other designs' parts could be "
                                           "written after"};
          return plan;
        }
        output.sources.push_back(s);
      }
    }
    // Every lead file becomes an output, even without sources, since it still carries its own
    // copies.
    plan.outputs.push_back(std::move(output));
  }
  return plan;
}

namespace {

/// Where an output column's text comes from in a source file's rows.
struct ColumnSource {
  // Which output field a source row fills, and how that field is made.
  enum Kind { Empty, Designator, X, Y, Side, Rotation, Text } kind = Empty;
  size_t index = 0;  // X, Y: which of the source's coordinate columns; Text: the source's column
};

// The first column whose name_key matches; nothing for a file without header names.
std::optional<size_t> column_named(const PlacementFile& file, std::string_view name) {
  std::string key = name_key(name);
  for (size_t i = 0; i < file.column_names.size(); ++i) {
    if (name_key(file.column_names[i]) == key) return i;
  }
  return std::nullopt;
}

// The source coordinate column of output coordinate column `column`: the one of the same name, else the
// first (the part's position).
size_t coordinate_source(const PlacementFile& out, const PlacementFile& source, int column,
                         const std::vector<int>& source_columns) {
  // Example: the output's "Ref X" and a source's "Ref-X(mil)" both key as "refx"; if that is the
  // source's second X column, index 1 is used. Otherwise, a source without headers included, its
  // first coordinate column stands in.
  if (static_cast<size_t>(column) < out.column_names.size()) {
    std::optional<size_t> named = column_named(source, out.column_names[static_cast<size_t>(column)]);
    for (size_t k = 0; named && k < source_columns.size(); ++k) {
      if (source_columns[k] == static_cast<int>(*named)) return k;
    }
  }
  return 0;
}

// Role columns of the output map by role; columns without a role match a source column by name
// key. Unmatched ones stay Empty and are written blank. Designator, side and rotation are read in
// source_row from the source's own role columns.
std::vector<ColumnSource> column_sources(const PlacementFile& out, const PlacementFile& source, size_t count) {
  const PlacementColumns& o = out.columns;
  const PlacementColumns& s = source.columns;
  std::vector<ColumnSource> map(count);
  auto text = [](int column) {
    return column >= 0 ? ColumnSource{ColumnSource::Text, static_cast<size_t>(column)} : ColumnSource{};
  };
  for (size_t i = 0; i < count; ++i) {
    const int column = static_cast<int>(i);
    if (column == o.designator) {
      map[i] = {ColumnSource::Designator, 0};
    } else if (std::find(o.x.begin(), o.x.end(), column) != o.x.end()) {
      map[i] = {ColumnSource::X, coordinate_source(out, source, column, s.x)};
    } else if (std::find(o.y.begin(), o.y.end(), column) != o.y.end()) {
      map[i] = {ColumnSource::Y, coordinate_source(out, source, column, s.y)};
    } else if (column == o.side) {
      map[i] = {ColumnSource::Side, 0};
    } else if (column == o.rotation) {
      map[i] = {ColumnSource::Rotation, 0};
    } else if (column == o.value) {
      map[i] = text(s.value);
    } else if (column == o.package) {
      map[i] = text(s.package);
    } else if (column == o.description) {
      map[i] = text(s.description);
    } else if (i < out.column_names.size()) {
      std::optional<size_t> named = column_named(source, out.column_names[i]);
      if (named) map[i] = text(static_cast<int>(*named));
    }
  }
  return map;
}

// These columns are marked as numbers when the model line is rewritten.
bool is_number_column(const PlacementColumns& c, size_t i) {
  const int column = static_cast<int>(i);
  return column == c.rotation || std::find(c.x.begin(), c.x.end(), column) != c.x.end() ||
         std::find(c.y.begin(), c.y.end(), column) != c.y.end();
}

/// A model row read once: its fields, numbers and line.
struct ReadModel {
  Model model;
  PlacementRowValues values;
  std::string_view text;
  std::optional<PlacementNumber> rotation;
};

// Read once per side, so each written row reads only its own source line; without a row, the
// values stay empty.
ReadModel read_model(const Model& model) {
  ReadModel r;
  r.model = model;
  if (model.row == nullptr) return r;
  r.text = model.file->lines[model.row->line].text;
  r.values = placement_row_values(*model.file, *model.row);
  const int rotation = model.file->columns.rotation;
  // The rotation style is known only when the model row has that field; rotation_text needs it.
  if (rotation >= 0 && static_cast<size_t>(rotation) < r.values.fields.size()) {
    r.rotation = parse_placement_number(field_text(r.text, r.values.fields[static_cast<size_t>(rotation)]));
  }
  return r;
}

// The line made from the model row with every field replaced by `texts` (as they should read).
std::string model_line(const ReadModel& m, const std::vector<std::string>& texts) {
  // Every model field gets its text, passed on with the model field's quoted flag; an empty text
  // writes the field empty.
  std::vector<PlacementReplacement> r;
  for (size_t i = 0; i < m.values.fields.size() && i < texts.size(); ++i) {
    r.push_back({i, placement_field_replacement(*m.model.file, i, m.values.fields[i].quoted, texts[i]),
                 is_number_column(m.model.file->columns, i)});
  }
  return rewritten_placement_row(*m.model.file, std::string(m.text), m.values.fields, std::move(r));
}

// The side as the model's file words it.
std::string side_text(const ReadModel& m, PlacementSide side) {
  // Without a side column on the model, plain words are used.
  const int column = m.model.file->columns.side;
  if (column < 0 || static_cast<size_t>(column) >= m.values.fields.size())
    return side == PlacementSide::Top ? "top" : "bottom";
  return side_word(placement_field_value(m.text, m.values.fields[static_cast<size_t>(column)]), side);
}

// A rotation in the style of the model's rotation field, exactly.
std::optional<std::string> rotation_text(const ReadModel& m, std::string_view text) {
  // Example: model "90.00" (2 decimals), source "45.5" becomes "45.50"; "30.125" keeps 3 decimals,
  // as its last digit is not 0; "90.000" drops to "90.00". Gives nothing when either is
  // unreadable, and callers then write the source text.
  std::optional<PlacementNumber> n = parse_placement_number(text);
  if (!n || !m.rotation) return std::nullopt;
  // The model's decimals, more only where the angle needs them.
  int decimals = n->decimals;
  int64_t scaled = n->scaled;
  while (decimals > m.rotation->decimals && scaled % 10 == 0) {
    scaled /= 10;
    --decimals;
  }
  for (; decimals < m.rotation->decimals; ++decimals) scaled *= 10;
  return format_placement_number(scaled, decimals, m.rotation->plus, m.rotation->suffix);
}

// The line is 1-based and the designator is cut at 40 characters to keep messages short.
PlacementMergeError row_error(std::string_view file, const PlacementRow& row, std::string_view designator,
                              const std::string& what) {
  return {std::string(file), row.line + 1, "part " + std::string(designator.substr(0, 40)) + " " + what};
}

/// Writes the rows of one source file, copy by copy, into a merged file.
struct SourceWriter {
  const PlacementMergeFile& out;
  const PlacementMergeFile& source;
  // Models of both sides may come from different files of one layout; the map built from the top
  // model fits both.
  const ReadModel* models[2];  // by side: top, bottom
  std::vector<ColumnSource> map;
  unsigned out_sides = 0;  // placement_file_sides of `out`, counted once: it may read every row
};

// Fills each field of the part's side model from the source row for one copy, then rewrites the
// model line with them. On error the line is left as it was.
std::optional<PlacementMergeError> source_row(const SourceWriter& w, const PlacementRow& row, size_t copy,
                                              PlacementOffset offset, std::string_view pattern, std::string& line) {
  const PlacementFile& src = *w.source.file;
  // The output's layout is the model's file, which may be a sibling laid out like the output
  // rather than the output itself.
  const ReadModel& m = *w.models[row.side == PlacementSide::Top ? 0 : 1];
  const PlacementFile& out = *m.model.file;
  std::string_view text = src.lines[row.line].text;
  const PlacementRowValues values = placement_row_values(src, row);
  auto field = [&](size_t column) {
    return column < values.fields.size() ? placement_field_value(text, values.fields[column]) : std::string();
  };
  const bool bottom = row.side == PlacementSide::Bottom;
  std::vector<std::string> texts(m.values.fields.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const ColumnSource& c = i < w.map.size() ? w.map[i] : ColumnSource{};
    switch (c.kind) {
      case ColumnSource::Empty: break;
      case ColumnSource::Designator:
        // The designator is renamed for this copy through the pattern.
        texts[i] = copy_designator(pattern, field(static_cast<size_t>(src.columns.designator)), copy);
        break;
      case ColumnSource::X:
      case ColumnSource::Y: {
        const bool x = c.kind == ColumnSource::X;
        // c.index picks the source coordinate column matched to this output column.
        PlacementNumber n = (x ? values.x : values.y)[c.index];
        // Mirrored X of bottom parts is unmirrored to read, and mirrored again to write where the output is.
        if (x && bottom && src.bottom_x_mirrored) n.scaled = -n.scaled;
        const std::vector<int>& out_columns = x ? out.columns.x : out.columns.y;
        const std::vector<PlacementNumber>& styles = x ? m.values.x : m.values.y;
        // Position of column i among the output's coordinate columns, to take that column's number
        // style from the model.
        size_t k = static_cast<size_t>(std::find(out_columns.begin(), out_columns.end(), static_cast<int>(i)) -
                                       out_columns.begin());
        // Converts units, adds this copy's offset, and negates again when the output mirrors
        // bottom X.
        std::optional<std::string> moved = placement_number_converted(
            n, src.unit, out.unit, styles[k], x ? offset.x : offset.y, x && bottom && out.bottom_x_mirrored);
        if (!moved)
          return row_error(w.source.name, row, values.designator, "moved onto the panel is too far out to be written");
        texts[i] = *moved;
        break;
      }
      case ColumnSource::Side: texts[i] = side_text(m, row.side); break;
      case ColumnSource::Rotation:
        if (src.columns.rotation >= 0) {
          std::string rotation = field(static_cast<size_t>(src.columns.rotation));
          texts[i] = rotation_text(m, rotation).value_or(rotation);
        }
        break;
      case ColumnSource::Text: texts[i] = field(c.index); break;
    }
  }
  // What the output has no column for is dropped, but not what places the part: its turn and its side.
  if (out.columns.rotation < 0 && src.columns.rotation >= 0) {
    std::string rotation = field(static_cast<size_t>(src.columns.rotation));
    std::optional<PlacementNumber> n = parse_placement_number(rotation);
    if (!n || n->scaled != 0) {
      return row_error(w.source.name, row, values.designator,
                       "is turned by " + rotation.substr(0, 20) + ", and '" + std::string(w.out.name) +
                           "' has no rotation column to carry it");
    }
  }
  // Without a side column, a part's side must be one the output holds as a whole.
  if (out.columns.side < 0 && (w.out_sides & side_bit(row.side)) == 0) {
    return row_error(w.source.name, row, values.designator,
                     std::string("is a ") + (bottom ? "bottom" : "top") + " part, and '" + std::string(w.out.name) +
                         "' holds " + sides_text(w.out_sides) + " without a side column");
  }
  line = model_line(m, texts);
  return std::nullopt;
}

// A fiducial written after a model row of another part: the file has parts of its side from other designs only.
std::optional<PlacementMergeError> fiducial_after_model(const ReadModel& m, const PlacementMergeFile& out,
                                                        const PlacementFiducial& fiducial, std::string_view designator,
                                                        std::string& line) {
  // Fields with roles are filled from the fiducial, given in millimetres and in the model's number
  // styles; other fields are left blank.
  const PlacementFile& file = *m.model.file;
  const bool mirrored = file.bottom_x_mirrored && fiducial.side == PlacementSide::Bottom;
  std::vector<std::string> texts(m.values.fields.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const int column = static_cast<int>(i);
    const PlacementColumns& c = file.columns;
    auto x = std::find(c.x.begin(), c.x.end(), column);
    auto y = std::find(c.y.begin(), c.y.end(), column);
    std::optional<std::string> number;
    if (column == c.designator) {
      texts[i] = designator;
    } else if (x != c.x.end()) {
      // Mirroring follows the model's file, like its parts of that side.
      number = placement_number_from_mm(mirrored ? -fiducial.x : fiducial.x, file.unit, m.values.x[x - c.x.begin()]);
      if (!number)
        return PlacementMergeError{std::string(out.name), 0,
                                   "fiducial " + std::string(designator) + " cannot be written"};
      texts[i] = *number;
    } else if (y != c.y.end()) {
      number = placement_number_from_mm(fiducial.y, file.unit, m.values.y[y - c.y.begin()]);
      if (!number)
        return PlacementMergeError{std::string(out.name), 0,
                                   "fiducial " + std::string(designator) + " cannot be written"};
      texts[i] = *number;
    } else if (column == c.side) {
      texts[i] = side_text(m, fiducial.side);
    } else if (column == c.rotation) {
      // Rotation zero in the model's style, or a bare "0" when it has none.
      texts[i] = rotation_text(m, "0").value_or("0");
    } else if (column == c.value || column == c.package || column == c.description) {
      texts[i] = "Fiducial";
    }
  }
  line = model_line(m, texts);
  return std::nullopt;
}

}  // namespace

std::optional<PlacementMergeError> write_merged_placement_to(const std::vector<PlacementMergeDesign>& designs,
                                                             const PlacementMergeOutput& output,
                                                             const std::vector<PlacementFiducial>& fiducials,
                                                             std::string_view pattern, const PlacementSink& put) {
  const PlacementMergeDesign& lead = designs[output.design];
  const PlacementMergeFile& out_file = lead.files[output.file];
  const PlacementFile& file = *out_file.file;
  auto failed = [&](const PlacementError& e) {
    return PlacementMergeError{std::string(out_file.name), e.line, e.reason};
  };
  // Order: head, then the lead's own copies, then other designs' parts, fiducials, and the tail.
  PlacementLineOut out = placement_line_out(file, put);
  put_placement_head(file, out);
  if (std::optional<PlacementError> e = put_placement_copies(file, lead.copies, lead.copy_numbers, pattern, out)) {
    return failed(*e);
  }
  bool carried[2] = {false, false};  // parts of other designs written, by side
  ReadModel models[2];
  if (!output.sources.empty()) {
    // Models are read only when there is something to write after them.
    models[0] = read_model(model_row(lead, output.file, PlacementSide::Top));
    models[1] = read_model(model_row(lead, output.file, PlacementSide::Bottom));
    if (models[0].model.row == nullptr) {
      return PlacementMergeError{std::string(out_file.name), 0, "the file holds no part to write others after"};
    }
    // A file without a line of its own writes its lines as the file its rows are modelled on does.
    if (file.lines.empty()) out.ending = placement_line_out(*models[0].model.file, {}).ending;
  }
  std::string line;
  // Computed once, as it may scan every row of the output.
  const unsigned out_sides = output.sources.empty() ? 0 : placement_file_sides(out_file);
  for (const PlacementMergeSource& s : output.sources) {
    const PlacementMergeDesign& design = designs[s.design];
    const PlacementMergeFile& source = design.files[s.file];
    // The map spans the wider model so that a field of either side gets its source.
    const size_t columns = std::max(models[0].values.fields.size(), models[1].values.fields.size());
    const SourceWriter writer{out_file,
                              source,
                              {&models[0], &models[1]},
                              column_sources(*models[0].model.file, *source.file, columns),
                              out_sides};
    for (size_t k = 0; k < design.copies.size(); ++k) {
      // Without copy numbers, copies are numbered from 1: three copies give 1, 2, 3.
      const size_t number = k < design.copy_numbers.size() ? design.copy_numbers[k] : k + 1;
      // Copy by copy: all of a source's rows for copy 1 come before copy 2.
      for (const PlacementRow& row : source.file->rows) {
        const bool top = row.side == PlacementSide::Top;
        if (!(top ? s.top : s.bottom)) continue;
        if (auto e = source_row(writer, row, number, design.copies[k], pattern, line)) return e;
        put_placement_line(out, line, out.ending);
        carried[top ? 0 : 1] = true;
      }
    }
  }
  // put_placement_fiducial writes a fiducial where the file's own layout allows; otherwise it goes
  // after the model row, but only for a side that carried other designs' parts.
  for (size_t k = 0; k < fiducials.size(); ++k) {
    const PlacementFiducial& fiducial = fiducials[k];
    const std::string designator = fiducial_designator(fiducial, k);
    bool written = false;
    if (std::optional<PlacementError> e = put_placement_fiducial(file, fiducial, designator, out, written)) {
      return failed(*e);
    }
    if (written || !carried[fiducial.side == PlacementSide::Top ? 0 : 1]) continue;
    const ReadModel& m = models[fiducial.side == PlacementSide::Top ? 0 : 1];
    if (auto e = fiducial_after_model(m, out_file, fiducial, designator, line)) return e;
    put_placement_line(out, line, out.ending);
  }
  put_placement_tail(file, out);
  return std::nullopt;
}

}  // namespace kestrow
