/*
 * Cuts Gerber bytes into blocks. Each call moves the reader's position past the block it returns,
 * so blocks must be taken one after another from one reader.
 */
#include "preview/gerber_blocks.h"

namespace kestrow::preview {

std::optional<GerberBlock> next_block(GerberBlockReader& reader) {
  std::string_view bytes = reader.bytes;
  size_t& at = reader.position;
  while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) <= 0x20 || bytes[at] == '*')) ++at;
  if (at >= bytes.size()) return std::nullopt;
  if (bytes[at] == '%') {
    // An extended block runs to the next '%', or to the end if there is none. Its inner '*'s stay
    // in place for the caller to split on.
    size_t end = bytes.find('%', at + 1);
    if (end == std::string_view::npos) end = bytes.size();
    GerberBlock block{bytes.substr(at + 1, end - at - 1), true};
    at = end < bytes.size() ? end + 1 : end;
    return block;
  }
  size_t end = bytes.find_first_of("*%", at);
  if (end == std::string_view::npos) end = bytes.size();
  GerberBlock block{bytes.substr(at, end - at), false};
  // A word block ends at '*', which is consumed, or at '%', which is left to open the next
  // extended block.
  at = end < bytes.size() && bytes[end] == '*' ? end + 1 : end;
  return block;
}

}  // namespace kestrow::preview
