#include "json/json_alloc.h"

#include <cstdlib>

namespace kestrow {
namespace {

void* default_allocate(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void default_release(void* block) { std::free(block); }

JsonAllocateFn g_allocate = default_allocate;
JsonReleaseFn g_release = default_release;

}  // namespace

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
  void* block = g_allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void json_release(void* block) {
  if (block != nullptr) g_release(block);
}

}  // namespace kestrow
