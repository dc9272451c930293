#pragma once
// Splitting Gerber bytes into blocks.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrow::preview {

/// One block of a Gerber file: a word command ("X100Y200D01", without its '*') or the whole inside of
/// an extended command ("ADD10C,0.5*", between the '%' signs, with its '*'s).
struct GerberBlock {
  std::string_view text;
  bool extended = false;
};

/// Reads Gerber blocks one after the other; line breaks and other bytes up to 0x20 between blocks are
/// skipped, and those inside word commands are dropped by the reader of the words.
struct GerberBlockReader {
  std::string_view bytes;
  size_t position = 0;
};

/// The next block, or none at the end of the bytes. An unterminated last block is returned as it is.
std::optional<GerberBlock> next_block(GerberBlockReader& reader);

}  // namespace kestrow::preview
