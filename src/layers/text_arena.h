#pragma once
// Storage for statements that the program inserts or rewrites: texts are packed into large blocks, so
// thousands of rewritten statements cost a handful of allocations, and a stored text never moves.

#include <memory>
#include <string_view>
#include <vector>

namespace kestrow {

/// Owns copies of texts; the views it hands out stay valid until the arena is destroyed.
class TextArena {
 public:
  /// Copies `text` into the arena and returns a view of the copy.
  std::string_view store(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;      // bytes used in the last block
  size_t capacity_ = 0;  // size of the last block
};

}  // namespace kestrow
