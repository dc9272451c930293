/*
 * Evaluates aperture-macro arithmetic by recursive descent. evaluate_macro_expression strips low
 * bytes and hands the text to one ExpressionReader, which walks it with a single cursor.
 * expression handles + and -, term handles x, X and /, and factor counts nesting before primary
 * reads signs, parentheses, $n variables and numbers. Errors never throw: a step sets failed and
 * returns 0, and the caller turns any failure, unread text or non-finite value into 0.
 */
#include "preview/macro_expression.h"

#include <cmath>
#include <charconv>
#include <string>

#include "layers/text.h"

namespace kestrow::preview {
namespace {

/// A recursive-descent reader over one expression with its whitespace removed.
struct ExpressionReader {
  // Holds the expression with every byte up to 0x20 already removed; at is the cursor, shared by
  // every level of the descent.
  std::string text;
  size_t at = 0;
  // Held by reference, so the reader must not outlive the caller's variables.
  const MacroVariables& variables;
  bool failed = false;
  // The number of factor calls currently active.
  int depth = 0;

  // The end of the text reads as '\0', which matches no operator, so every loop stops there.
  char peek() const { return at < text.size() ? text[at] : '\0'; }

  // The loop makes the operators left-associative: "10-4-3" is (10-4)-3 = 3.
  double expression() {
    double value = term();
    while (peek() == '+' || peek() == '-') {
      char op = text[at++];
      double right = term();
      value = op == '+' ? value + right : value - right;
    }
    return value;
  }

  // Products bind tighter because each operand is a whole term: in "1+2x3" the term gives 6 before
  // expression adds 1.
  double term() {
    double value = factor();
    while (peek() == 'x' || peek() == 'X' || peek() == '/') {
      char op = text[at++];
      double right = factor();
      if (op == '/') {
        // Only an exact zero divisor fails; the 0 returned here is discarded by the caller because
        // failed is set.
        if (right == 0) {
          failed = true;
          return 0;
        }
        value /= right;
      } else {
        value *= right;
      }
    }
    return value;
  }

  double factor() {
    // Every unary sign and parenthesis passes through factor, so 100000 nested '(' or '-' stop at
    // depth 201 instead of recursing further.
    if (++depth > 200) {  // deep nesting would exhaust the stack
      failed = true;
      return 0;
    }
    double value = primary();
    --depth;
    return value;
  }

  double primary() {
    char c = peek();
    // The sign recurses through factor, so it binds tightest: "2x-3" is 2 times -3 = -6.
    if (c == '-' || c == '+') {
      ++at;
      double value = factor();
      return c == '-' ? -value : value;
    }
    if (c == '(') {
      ++at;
      double value = expression();
      // An unclosed group such as "(1" fails.
      if (peek() != ')') {
        failed = true;
        return 0;
      }
      ++at;
      return value;
    }
    if (c == '$') {
      ++at;
      size_t start = at;
      long index = 0;
      // Reads at most six digits: "$99999" gives 99999, which is above max_macro_variable and
      // fails.
      while (at < text.size() && is_digit(text[at]) && at - start < 6) {
        index = index * 10 + (text[at] - '0');
        ++at;
      }
      if (at == start || index > max_macro_variable) {
        failed = true;
        return 0;
      }
      // A valid index beyond the vector reads as 0: with three values, "$3" is 0.
      return static_cast<size_t>(index) < variables.size() ? variables[index] : 0.0;
    }
    return number();
  }

  double number() {
    size_t start = at;
    while (at < text.size() && (is_digit(text[at]) || text[at] == '.')) ++at;
    // No digits or dots here, as in "abc" or the end of "1+", is a failure.
    if (at == start) {
      failed = true;
      return 0;
    }
    double value = 0;
    auto result = std::from_chars(text.data() + start, text.data() + at, value);
    // A run such as "." that from_chars cannot parse sets failed.
    if (result.ec != std::errc{}) failed = true;
    return value;
  }
};

}  // namespace

double evaluate_macro_expression(std::string_view text, const MacroVariables& variables) {
  ExpressionReader reader{{}, 0, variables};
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x20) reader.text += c;
  double value = reader.expression();
  // Text left unread, such as the ')' in "1)", also gives 0.
  if (reader.failed || reader.at != reader.text.size() || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace kestrow::preview
