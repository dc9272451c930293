#pragma once
// Arithmetic of aperture macros: numbers, $n variables, + - x / and parentheses.

#include <string_view>
#include <vector>

namespace kestrow::preview {

/// The variables of one macro instance: index n holds $n (index 0 unused); unset variables read as 0.
using MacroVariables = std::vector<double>;

/// The highest variable number a macro may use; larger ones are refused rather than allocated.
inline constexpr int max_macro_variable = 9999;

/// Evaluates `text` with the usual precedence ('x' or 'X' multiplies; unary + and - bind tightest).
/// Bytes up to 0x20 are ignored. Anything it cannot read, a division by zero and a non-finite result all
/// evaluate to 0: a broken macro draws something small rather than stopping the picture.
double evaluate_macro_expression(std::string_view text, const MacroVariables& variables);

}  // namespace kestrow::preview
