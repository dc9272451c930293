#include "excellon/drill_turn.h"

#include <string>
#include <string_view>

#include "layers/report.h"
#include "layers/text.h"

namespace kestrow {

namespace {

void put_turned(std::string& out, char x_letter, char y_letter, std::string_view x, std::string_view y, int degrees) {
  out += x_letter;
  out += degrees == 90 ? negated_number(y) : degrees == 180 ? negated_number(x) : std::string(y);
  out += y_letter;
  out += degrees == 90 ? std::string(x) : degrees == 180 ? negated_number(y) : negated_number(x);
}

/// The walk over the body: the current point as the file wrote it, and whether coordinates are increments.
struct DrillWalk {
  int degrees = 90;
  std::string x = "0";
  std::string y = "0";
  bool incremental = false;
};

// The code's number after its letter, or -1.
int code_of(std::string_view value) {
  int code = 0;
  if (value.empty()) return -1;
  for (char c : value) {
    if (!is_digit(c)) return -1;
    code = code * 10 + (c - '0');
    if (code > 1000) return -1;
  }
  return code;
}

// A body line turned; false when it holds a word whose turn this walk cannot write.
bool turn_line(std::string_view line, DrillWalk& walk, std::string& out) {
  out.clear();
  std::string_view x, y, i, j;
  bool point = false, offset = false;
  auto flush = [&] {
    if (point) {
      if (walk.incremental) {
        put_turned(out, 'X', 'Y', x.empty() ? "0" : x, y.empty() ? "0" : y, walk.degrees);
      } else {
        if (!x.empty()) walk.x = std::string(x);
        if (!y.empty()) walk.y = std::string(y);
        put_turned(out, 'X', 'Y', walk.x, walk.y, walk.degrees);
      }
    }
    if (offset) put_turned(out, 'I', 'J', i.empty() ? "0" : i, j.empty() ? "0" : j, walk.degrees);
    x = y = i = j = {};
    point = offset = false;
  };
  size_t p = 0;
  while (p < line.size()) {
    char letter = line[p++];
    size_t start = p;
    while (p < line.size() && (is_digit(line[p]) || line[p] == '.' || line[p] == '-' || line[p] == '+')) ++p;
    std::string_view value = line.substr(start, p - start);
    switch (letter) {
      case 'X': x = value, point = true; continue;
      case 'Y': y = value, point = true; continue;
      case 'I': i = value, offset = true; continue;
      case 'J': j = value, offset = true; continue;
      case 'G': {
        int code = code_of(value);
        if (code == 93) return false;  // a zero set would move the origin the turn is made about
        if (code == 90) walk.incremental = false;
        if (code == 91) walk.incremental = true;
        break;
      }
      case 'M': {
        int code = code_of(value);
        // Canned text and pattern repeats are written along the file's axes.
        if (code == 97 || code == 98 || code == 25 || code == 1 || code == 2 || code == 8) return false;
        break;
      }
      case 'T':
      case 'A':
      case 'F':
      case 'S':
      case 'Z': break;
      default: return false;
    }
    flush();
    out += letter;
    out += value;
  }
  flush();
  return true;
}

}  // namespace

bool turn_drill_file(LayerFile& drill, int degrees) {
  DrillWalk walk;
  walk.degrees = degrees;
  std::string turned;
  for (size_t n = drill.header_count; n < drill.lines.size(); ++n) {
    std::string_view line = drill.lines[n].text;
    if (line == "M30" || line == "M00") break;  // what follows the end is not written
    if (line.empty() || line[0] == ';' || line[0] == '%') continue;
    if (!turn_line(line, walk, turned)) {
      report(Error, "Drill statement '%.40s' cannot be turned, file '%s'.", std::string(line).c_str(),
             drill.name.c_str());
      return false;
    }
    if (turned != line) drill.lines[n].text = drill.keep(turned);
  }
  return true;
}

}  // namespace kestrow
