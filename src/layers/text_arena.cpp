/*
 * Packs copies of texts one after another into 64 KiB blocks and returns views into the copies; a
 * text above 16 KiB gets an exact-size block of its own instead.
 */
#include "layers/text_arena.h"

#include <cstring>

namespace kestrow {

namespace {
constexpr size_t kBlockSize = 64 * 1024;
}

std::string_view TextArena::store(std::string_view text) {
  if (text.empty()) return std::string_view();
  if (text.size() > kBlockSize / 4) {
    // A large text gets a block of its own, kept before the block being filled.
    auto block = std::make_unique_for_overwrite<char[]>(text.size());
    std::memcpy(block.get(), text.data(), text.size());
    std::string_view view(block.get(), text.size());
    // Inserting before the last block keeps the block being filled at the back, which is where
    // used_ and capacity_ point.
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(block));
    return view;
  }
  if (capacity_ - used_ < text.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_ = 0;
    capacity_ = kBlockSize;
  }
  char* place = blocks_.back().get() + used_;
  std::memcpy(place, text.data(), text.size());
  used_ += text.size();
  return std::string_view(place, text.size());
}

}  // namespace kestrow
