#include "layers/big_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace kestrow {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;

size_t mapped_size(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
}  // namespace

void* allocate_big(size_t bytes) noexcept {
  if (bytes < kBigBlock) return ::operator new(bytes, std::nothrow);
  if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
  const size_t size = mapped_size(bytes);
  // One huge page more than needed, so that an aligned start lies inside; the rest is given back.
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t start = (first + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  if (start > first) munmap(mapped, start - first);
  if (const size_t tail = kHugePage - (start - first); tail > 0) munmap(reinterpret_cast<void*>(start + size), tail);
#ifdef MADV_HUGEPAGE
  // Advice only: ordinary pages otherwise. A last part of less than half a huge page stays on ordinary
  // pages, so that it is not rounded up to a whole one.
  const size_t whole = bytes / kHugePage * kHugePage;
  const size_t advised = bytes - whole >= kHugePage / 2 ? size : whole;
  if (advised > 0) madvise(reinterpret_cast<void*>(start), advised, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(start);
}

void free_big(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kBigBlock) {
    ::operator delete(block);
    return;
  }
  munmap(block, mapped_size(bytes));
}

}  // namespace kestrow
