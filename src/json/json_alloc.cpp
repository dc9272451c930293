#include "json/json_alloc.h"

#include <algorithm>
#include <cstdlib>

namespace kestrow {
namespace {

void* default_allocate(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void default_release(void* block) { std::free(block); }

JsonAllocateFn g_allocate = default_allocate;
JsonReleaseFn g_release = default_release;

// What the calling thread may still allocate under its innermost JsonAllocationLimit, and whether one was
// refused under it.
thread_local size_t t_left = static_cast<size_t>(-1);
thread_local bool t_reached = false;

}  // namespace

JsonAllocationLimit::JsonAllocationLimit(size_t bytes)
    : outer_left_(t_left), bytes_(bytes), outer_reached_(t_reached), outer_binds_(bytes >= t_left) {
  if (bytes < t_left) t_left = bytes;
  bytes_ = t_left;
  t_reached = false;
}

JsonAllocationLimit::~JsonAllocationLimit() {
  const size_t used = bytes_ - t_left;
  t_left = outer_left_ == static_cast<size_t>(-1) ? outer_left_ : outer_left_ - std::min(used, outer_left_);
  // A refusal under the outer limit's own bound is the outer limit's too.
  t_reached = outer_reached_ || (outer_binds_ && t_reached);
}

bool JsonAllocationLimit::reached() const { return t_reached; }

void json_set_allocator(JsonAllocateFn allocate, JsonReleaseFn release) {
  if (allocate == nullptr || release == nullptr) {
    g_allocate = default_allocate;
    g_release = default_release;
    return;
  }
  g_allocate = allocate;
  g_release = release;
}

void* json_allocate(size_t size) {
  if (size > t_left) {
    t_reached = true;
    throw std::bad_alloc();
  }
  if (t_left != static_cast<size_t>(-1)) t_left -= size;
  void* block = g_allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void json_release(void* block) {
  if (block != nullptr) g_release(block);
}

}  // namespace kestrow
