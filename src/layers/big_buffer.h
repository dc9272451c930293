#pragma once
// Memory for the run's few large buffers: a file's bytes, its statement list, a copy plan. Fresh memory is
// handed out a page at a time, and on a virtual machine each 4 KiB page can cost as much as writing a few
// hundred kilobytes; a block of a megabyte or more is therefore mapped on its own, aligned to 2 MiB, and the
// kernel is asked to back it with huge pages, one fault per 2 MiB. Where the kernel has none to give, the
// block simply gets ordinary pages.

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrow {

/// The smallest block mapped on its own. A block's last part of half a huge page or more is rounded up to a
/// whole one once touched (a smaller last part stays on ordinary pages), so below this the memory lost to
/// rounding would outweigh the faults saved.
constexpr size_t kBigBlock = size_t{1} << 20;

/// `bytes` of memory: from operator new below kBigBlock, otherwise a mapping of its own. Nothing (nullptr)
/// when the memory cannot be had.
void* allocate_big(size_t bytes) noexcept;

/// Gives back a block from allocate_big; `bytes` is the size it was asked for with.
void free_big(void* block, size_t bytes) noexcept;

/// A standard allocator over allocate_big, for the containers that hold the large buffers. It throws
/// std::bad_alloc as the standard one does. Elements a container adds without a value are left
/// default-initialised (bytes unset), so that a buffer sized for the most it may hold touches only the pages
/// it is written in.
template <class T>
struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <class U>
  BigAllocator(const BigAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* block = allocate_big(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) noexcept { free_big(block, n * sizeof(T)); }
  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <class U>
  friend bool operator==(const BigAllocator&, const BigAllocator<U>&) noexcept {
    return true;
  }
};

/// A file's bytes as loaded.
using FileBytes = std::basic_string<char, std::char_traits<char>, BigAllocator<char>>;

}  // namespace kestrow
