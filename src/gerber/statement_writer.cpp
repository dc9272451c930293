/*
 * Writes coordinate statements that are already in a layer's integer units. put_point emits one
 * move, draw or flash. put_arc emits a self-contained arc group in multi-quadrant mode and returns
 * to linear mode afterwards.
 */
#include "gerber/statement_writer.h"

#include "gerber/gerber_file.h"
#include "layers/units.h"

namespace kestrow {

void put_point(OutputFile& out, int64_t x, int64_t y, std::string_view operation) {
  out.put('X');
  out.put_int(static_cast<long>(x));
  out.put('Y');
  out.put_int(static_cast<long>(y));
  out.line(operation);
}

void put_arc(OutputFile& out, std::string_view direction, int64_t x, int64_t y, int64_t i, int64_t j,
             bool linear_on_same_line) {
  out.line(direction);
  out.line("G75*");
  out.put('X');
  out.put_int(static_cast<long>(x));
  out.put('Y');
  out.put_int(static_cast<long>(y));
  out.put('I');
  out.put_int(static_cast<long>(i));
  out.put('J');
  out.put_int(static_cast<long>(j));
  // The stencil slots use the joined form, for example X2500Y-44499I2500J0D01*G01*. Other callers
  // get G01* on a line of its own.
  if (linear_on_same_line) {
    out.line("D01*G01*");
  } else {
    out.line("D01*");
    out.line("G01*");
  }
}

}  // namespace kestrow
