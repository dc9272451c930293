#pragma once
// The JSON module's memory hook. Every allocation and release of the module (values, member tables,
// texts) goes through one pair of functions, so an embedding program can count, pool or fail them.

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace kestrow {

/// Allocates `size` bytes, or answers nullptr when it cannot.
using JsonAllocateFn = void* (*)(size_t size);
/// Releases a block the paired allocate function handed out (nullptr is ignored).
using JsonReleaseFn = void (*)(void* block);

/// Replaces the pair for every later operation; passing nullptr for either restores the default pair
/// (the standard library's). Set it before any value exists: blocks are released by the pair current at
/// the time of release.
void json_set_allocator(JsonAllocateFn allocate, JsonReleaseFn release);

/// While an object lives, what the calling thread allocates through the module adds up to at most `bytes`
/// (counted from the object's start; releases give nothing back, so a container that grows by doubling
/// counts every step). An allocation beyond it fails as one the pair refused, and `reached()` tells so.
/// The reader sizes a document's tree to its text this way: a text of a million tiny numbers would
/// otherwise take a hundred times its size. A limit inside another counts against both.
class JsonAllocationLimit {
 public:
  explicit JsonAllocationLimit(size_t bytes);
  ~JsonAllocationLimit();
  JsonAllocationLimit(const JsonAllocationLimit&) = delete;
  JsonAllocationLimit& operator=(const JsonAllocationLimit&) = delete;

  /// Whether an allocation was refused for this limit.
  bool reached() const;

 private:
  size_t outer_left_;
  size_t bytes_;
  bool outer_reached_;
  bool outer_binds_;  // the outer limit leaves less than this one allows
};

/// Allocates through the current pair; throws std::bad_alloc on failure (caught inside the module).
void* json_allocate(size_t size);
/// Releases through the current pair.
void json_release(void* block);

/// A standard allocator that draws on the module's pair, for the module's containers.
template <class T>
struct JsonAllocator {
  using value_type = T;
  JsonAllocator() = default;
  template <class U>
  JsonAllocator(const JsonAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(json_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) { json_release(p); }
  template <class U>
  bool operator==(const JsonAllocator<U>&) const {
    return true;
  }
};

/// A vector whose storage comes from the module's pair.
template <class T>
using JsonVector = std::vector<T, JsonAllocator<T>>;

/// A byte text whose storage comes from the module's pair; it may hold zero bytes.
using JsonText = std::basic_string<char, std::char_traits<char>, JsonAllocator<char>>;

/// Constructs a T in a block of the module's pair.
template <class T>
T* json_create() {
  void* block = json_allocate(sizeof(T));
  return new (block) T();
}

/// Destroys a T made by json_create (nullptr is ignored).
template <class T>
void json_destroy(T* object) {
  if (object == nullptr) return;
  object->~T();
  json_release(object);
}

}  // namespace kestrow
