// What the C library's allocator does with the memory a drawing frees: it keeps it for the
// next drawing, rather than giving it back to the system and faulting it in again page by page;
// and a process that ends without freeing it at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vorn {

// Fixes the allocator's thresholds, which otherwise move with every large block freed: freed
// memory at the top of the heap is kept up to 256 MiB, and every block comes from the heap,
// the point arrays of a long path too, however large. Reading a drawing then costs time in
// proportion to its size, whatever was read before. The heap's next 192 MiB are asked of the
// kernel in 2 MiB pages. Called once at start-up; the program and the benchmarks that measure
// it call it alike (a benchmark that trims the heap calls it again).
void keep_freed_heap();

// Readies the heap kept so for a read that may grow it by about `bytes`: that much above its top
// is asked of the kernel in 2 MiB pages too, and freed memory at the top is kept up to that much,
// so that what the read frees does not give the marked pages back. At most a quarter of the
// machine's memory, and of the room an address-space limit leaves. Past the first 192 MiB a
// drawing's 4 KiB pages cost it a tenth of its time on a virtual machine, and their misses in
// the address cache slowed every later pass over it. Does nothing before keep_freed_heap.
void expect_heap_growth(size_t bytes);

// The room an address-space limit leaves this process, in bytes; UINT64_MAX without a limit, or
// where the space in use is past it (a sanitizer's shadow).
uint64_t address_space_left();

// Ends the process at once with status code: buffered output is written out, and nothing is
// freed or destroyed. For a run whose work is over (windows closed, machine link let go, files
// written and closed), where handing a large drawing back piece by piece and the toolkit's own
// teardown only delay the end that the caller waits for.
[[noreturn]] void end_process_now(int code);

// Leaves v to the end of the process, which a signal's stop has made near, instead of freeing it
// now: a drawing of hundreds of thousands of pieces handed back one by one delays that end for
// nothing. Sanitized builds free it at once, as they end the usual way.
template <class T>
void leave_to_exit([[maybe_unused]] T v) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    static auto* const left = new std::vector<T>;  // reachable, never freed
    left->push_back(std::move(v));
#endif
}

}  // namespace vorn
