#include "layers/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace kestrow {

namespace {
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
}  // namespace

bool prepare_heap() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;  // the sanitizers bring their own allocator
#else
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // One block as large as the reserve grows the heap by it; freed, it stays the heap's top, untouched, and
  // is handed out from there.
  void* block = std::malloc(kHeapReserve);
  if (block == nullptr) return false;
  const uintptr_t first = reinterpret_cast<uintptr_t>(block);
  const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  // A heap that could not grow gives the block a mapping of its own, which is gone once freed.
  const bool in_heap = first < top && top - first >= kHeapReserve;
  bool advised = false;
#ifdef MADV_HUGEPAGE
  if (in_heap && top > start) advised = madvise(reinterpret_cast<void*>(start), top - start, MADV_HUGEPAGE) == 0;
#endif
  std::free(block);
  return advised;
#endif
}

}  // namespace kestrow
