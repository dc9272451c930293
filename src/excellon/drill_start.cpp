/*
 * Writes a fixed five-line drill header and counts every line as header, so tools added later land
 * before the closing "%".
 */
#include "excellon/drill_start.h"

#include <string>

#include "layers/units.h"

namespace kestrow {

void drill_start_file(LayerFile& drill, Unit unit, std::string_view file_function) {
  drill.type = FileType::Drill;
  append_line(drill, "M48");
  append_line(drill, "; #@! TF.FileFunction," + std::string(file_function));
  append_line(drill, "FMAT,2");
  append_line(drill, unit == Unit::Inch ? "INCH" : "METRIC");
  append_line(drill, "%");
  drill.header_count = drill.lines.size();
}

}  // namespace kestrow
