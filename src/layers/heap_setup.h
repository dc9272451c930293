#pragma once
// The C library's allocator set up for the run: a few large buffers and many small pieces, all held until
// the run ends, on a machine where every 4 KiB page the kernel hands out costs as much as writing a few
// hundred kilobytes (a virtual machine's page fault). Left as it comes, the allocator gives each block of
// 128 KiB or more a mapping of its own, faulted in page by page and unmapped on free, and gives every thread
// an arena of its own; a run of three designs then took about 1,700 faults where 400 do.

#include <cstddef>

namespace kestrow {

/// How much heap prepare_heap() sets aside up front: address space only, backed as it is touched.
constexpr size_t kHeapReserve = size_t{32} << 20;

/// Called once, first thing in main(), before any thread starts: every thread allocates from the one main
/// heap (what one frees serves the next), blocks up to 64 MiB come from that heap and freed memory stays
/// there, and the heap is grown once by kHeapReserve, which the kernel is asked to back with huge pages (one
/// fault per 2 MiB). Advice only: where the allocator or the kernel does not follow it, nothing changes but
/// the speed. Returns whether the reserve was set aside and advised.
bool prepare_heap();

}  // namespace kestrow
