#pragma once
// Cuts the bytes of a drill file into lines: the unit every drill reader works with.

#include <cstddef>
#include <string_view>

namespace kestrow {

/// The buffer size the drill readers pass: a line holds at most 255 characters.
constexpr size_t kExcellonLineBuffer = 256;

/// Walks a drill file's bytes line by line. The data must outlive the views handed out.
struct ExcellonLineReader {
  std::string_view data;
  size_t position = 0;
};

/// Reads the next line into `line`, a view into the reader's data. Bytes of value 32 or less before the
/// line are skipped (so blank lines and indentation vanish); the line ends at CR or LF, which is consumed,
/// at the end of the data, or after buffer_size - 1 characters, in which case the rest of the physical line
/// comes back as a line of its own. A NUL byte ends the text of the line (as it would in a C string) but
/// still counts towards its length. Trailing blanks are left for the caller to trim. False at the end of
/// the data.
bool excellon_read_line(ExcellonLineReader& reader, std::string_view& line, size_t buffer_size = kExcellonLineBuffer);

/// The line with its trailing blanks removed.
std::string_view excellon_trim(std::string_view line);

}  // namespace kestrow
