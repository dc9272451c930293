/*
 * Fills in the unit that Gerber files leave unsaid. settle_missing_units first scans every Gerber
 * file, noting the first unit named and whether any file disagrees with it. Only when some file
 * lacks a unit does it look for the profile. With no unit named anywhere, it falls back to inch if
 * the outline gives a plausible board size. It then writes the chosen unit statement into each
 * unitless file's header after the format statement. holes_on_inch_pads later tests the inch guess
 * against the drill holes.
 */
#include "driver/missing_units.h"

#include <algorithm>

#include "excellon/drill_format_guess.h"
#include "excellon/excellon_file.h"
#include "geometry/outline.h"
#include "gerber/gerber_file.h"
#include "gerber/outline_reader.h"
#include "layers/layer_kind.h"
#include "layers/report.h"
#include "layers/units.h"

namespace kestrow {

namespace {

const char* unit_statement_of(Unit unit) { return unit == Unit::Inch ? "%MOIN*%" : "%MOMM*%"; }

// Smallest and largest side of a board taken as plausible when no file says its unit.
constexpr double kPlausibleSideMin = 3.0;
constexpr double kPlausibleSideMax = 600.0;

// No Gerber file of the set says its unit: the historic default, inch, when the outline in inch gives a
// board of a plausible size (the drill holes must land on the pads as well, checked once they are read).
Unit inch_if_plausible(const LayerFile& profile, bool& assumed_inch) {
  // Zero decimals means the format gives no usable scale, so no size can be judged.
  int decimals = gerber_decimals_quiet(profile);
  if (decimals == 0) return Unit::None;
  Outline outline = read_outline(profile);
  if (!outline.traced) return Unit::None;
  const Rect& envelope = outline.envelope;
  // The envelope's extent in file units is read as inch: 20000 at 4 decimals is 2 inch, 50.8 mm.
  double x = file_coord_to_mm(static_cast<long>(envelope.xmax) - envelope.xmin, Unit::Inch, decimals);
  double y = file_coord_to_mm(static_cast<long>(envelope.ymax) - envelope.ymin, Unit::Inch, decimals);
  // An outline of 1000 units gives 0.1 inch, 2.54 mm, which is below 3 mm, so no unit is taken.
  if (std::min(x, y) < kPlausibleSideMin || std::max(x, y) > kPlausibleSideMax) return Unit::None;
  report(Warning,
         "No unit set in any Gerber file: assuming inch, in which the outline gives a board of %.2f x %.2f mm.", x, y);
  assumed_inch = true;
  return Unit::Inch;
}

}  // namespace

bool settle_missing_units(LayerStore& store, bool& assumed_inch) {
  Unit common = Unit::None;
  bool agree = true;
  bool missing = false;
  // The loop runs until store.at returns null.
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber) continue;
    Unit unit = gerber_unit(*file);
    if (unit == Unit::None) {
      missing = true;
    } else if (common == Unit::None) {
      common = unit;
    } else if (unit != common) {
      agree = false;
    }
  }
  if (!missing) return true;
  const LayerFile* profile = nullptr;
  for (size_t i = 0; const LayerFile* file = store.at(i); ++i) {
    // If several files are profiles, the last one found is used.
    if (file->type == FileType::Gerber && layer_kind_of(file->file_function) == LayerKind::Profile) profile = file;
  }
  // Without an outline the run ends for that reason alone.
  if (profile == nullptr) return true;
  // Inch is tried only when no file named a unit; a named unit stands even if the files disagree,
  // which the loop below refuses.
  if (common == Unit::None) common = inch_if_plausible(*profile, assumed_inch);
  bool settled = true;
  for (size_t i = 0; LayerFile* file = store.at(i); ++i) {
    if (file->type != FileType::Gerber || gerber_unit(*file) != Unit::None) continue;
    // Each unitless file gets its own error, and the loop goes on so that every one is reported.
    if (common == Unit::None || !agree) {
      report(Error, "File unit (metric or inch) is not set, file '%s'.", file->name.c_str());
      settled = false;
      continue;
    }
    // With inch assumed, the single warning from inch_if_plausible already covers every file.
    if (!assumed_inch) {
      report(Warning, "File unit (metric or inch) is not set, file '%s'; taking %s as the other Gerber files say.",
             file->name.c_str(), common == Unit::Inch ? "inch" : "millimetre");
    }
    size_t at = 0;
    while (at < file->header_count && at < file->lines.size() && !file->lines[at].text.starts_with("%FS")) ++at;
    // The statement goes right after the first "%FS" line within the header, or at the very start
    // when the header has none.
    at = at < file->header_count ? at + 1 : 0;
    size_t header = file->header_count;
    insert_line(*file, at, unit_statement_of(common));
    // The header length saved before the insert, plus one, keeps the inserted statement inside the
    // header.
    file->header_count = header + 1;
  }
  return settled;
}

bool holes_on_inch_pads(const LayerFile& file, DrillBoard& board) {
  // The pads are found only once; clearing find_pads lets later drill files reuse the sorted pads.
  if (board.find_pads) {
    board.find_pads(board.pads);
    board.find_pads = nullptr;
    sort_pads(board);
  }
  DrillFormat format;
  format.unit = excellon_unit(file);
  DrillFit fit = drill_format_fit(file, format, board);
  // Fewer than half the holes on pads fails: with 10 holes, 4 on pads fails (8 < 10) but 5 passes.
  // A file without holes passes.
  if (fit.holes > 0 && fit.on_pads * 2 < fit.holes) {
    report(Error, "File unit (metric or inch) is not set, and in inch the holes of '%s' miss the pads.",
           file.name.c_str());
    return false;
  }
  return true;
}

}  // namespace kestrow
