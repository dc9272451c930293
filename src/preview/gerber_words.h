#pragma once
// The words of a Gerber block (a letter and the text of its number) and the numbers they hold, as the
// preview's interpreter reads them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrow::preview {

/// How the file writes its coordinates.
struct CoordinateFormat {
  bool trailing_zeros_omitted = false;  // 'T'; 'L' (leading omitted) or 'D' is the usual
  bool incremental = false;
  int x_integer = 3;
  int x_decimals = 6;
  int y_integer = 3;
  int y_decimals = 6;
};

/// A Gerber word: a letter and the text of its number.
struct Word {
  char letter;
  std::string_view number;
};

/// The words of `block`, blanks and control characters left out; the numbers view `cleaned`, which holds
/// the block without them.
std::vector<Word> split_words(std::string_view block, std::string& cleaned);

/// A decimal number (a leading '+' allowed), or nothing for text that is not one or not finite.
std::optional<double> decimal_value(std::string_view text);

/// An integer (a leading '+' allowed), or nothing for text that is not one.
std::optional<long> integer_value(std::string_view text);

/// A coordinate number in file units: with a point it is read as it stands, without one by the format.
std::optional<double> coordinate_value(std::string_view text, const CoordinateFormat& format, bool y);

}  // namespace kestrow::preview
