// The allocator's thresholds, set through the C library, and the end of a process that frees nothing.
#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

// The first 192 MiB the heap grows by are marked for the kernel's 2 MiB pages (where it gives
// them on request): a drawing's arrays then fault in 2 MiB at a time rather than 4 KiB, and on
// a virtual machine those faults were most of the time of reading and processing a large
// drawing. The block is freed at once and stays at the top of the heap, below the trim
// threshold, untouched until a drawing needs it.
void mark_heap_for_large_pages() {
    // Under the address sanitizer the blocks come from its own allocator, not the heap.
#ifndef __SANITIZE_ADDRESS__
    constexpr size_t kBytes = size_t(192) << 20, kLargePage = size_t(2) << 20;
    void* p = std::malloc(kBytes);
    if (!p) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + kBytes) & ~(kLargePage - 1);
    // Advice only: where the kernel gives no large pages it is refused, and nothing changes.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(p);
#endif
}

}  // namespace

void keep_freed_heap() {
    constexpr int kTrimBytes = 256 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
    // A block of its own mapping is given back when freed, and its pages fault in again on the
    // next read: a path of a million points read again took 15 times as long as one of a
    // quarter of that. The C library still maps when the heap cannot grow.
    mallopt(M_MMAP_MAX, 0);
    mark_heap_for_large_pages();
}

void end_process_now(int code) {
    std::fflush(nullptr);  // _Exit leaves the C library's buffers unwritten
    std::_Exit(code);
}

}  // namespace vorn
