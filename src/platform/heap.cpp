// The allocator's thresholds, set through the C library, and the end of a process that frees nothing.
#include "platform/heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vorn {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
constexpr size_t kTrimBytes = size_t(256) << 20;
bool g_heap_kept = false;       // keep_freed_heap has set the thresholds
size_t g_trim_bytes = kTrimBytes;  // the trim threshold they stand at

// The next `bytes` the heap grows by are marked for the kernel's 2 MiB pages (where it gives them
// on request): a drawing's arrays then fault in 2 MiB at a time rather than 4 KiB, and on a
// virtual machine those faults were most of the time of reading and processing a large drawing.
// The block is freed at once and stays at the top of the heap, below the trim threshold,
// untouched until a drawing needs it.
void mark_heap_for_large_pages([[maybe_unused]] size_t bytes) {
    // Under the address sanitizer the blocks come from its own allocator, not the heap.
#ifndef __SANITIZE_ADDRESS__
    void* p = std::malloc(bytes);
    if (!p) return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kLargePage - 1);
    // Advice only: where the kernel gives no large pages it is refused, and nothing changes.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(p);
#endif
}

// The most one read may mark: a quarter of the machine's memory and of the room an address-space
// limit leaves, within what the trim threshold (an int) can keep.
size_t most_to_mark() {
    size_t most = size_t(INT_MAX) - 2 * kLargePage;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) most = std::min(most, size_t(pages) / 4 * size_t(page));
    return static_cast<size_t>(std::min<uint64_t>(most, address_space_left() / 4));
}

}  // namespace

uint64_t address_space_left() {
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    uint64_t used = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(f, "%llu", &pages) == 1) used = pages * 4096;
        std::fclose(f);
    }
    // Under a sanitizer the address space in use is its shadow, past any limit: no measure.
    return lim.rlim_cur > used ? lim.rlim_cur - used : UINT64_MAX;
}

void keep_freed_heap() {
    g_trim_bytes = kTrimBytes;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(g_trim_bytes));
    // A block of its own mapping is given back when freed, and its pages fault in again on the
    // next read: a path of a million points read again took 15 times as long as one of a
    // quarter of that. The C library still maps when the heap cannot grow.
    mallopt(M_MMAP_MAX, 0);
    g_heap_kept = true;
    mark_heap_for_large_pages(size_t(192) << 20);
}

void expect_heap_growth(size_t bytes) {
    if (!g_heap_kept) return;
    bytes = std::min(bytes, most_to_mark());
    if (bytes < kLargePage) return;
    // The block comes back as the top of the heap, a little more than its size: kept whole, or
    // the first large free would give its marked pages back.
    if (bytes + 2 * kLargePage > g_trim_bytes) {
        g_trim_bytes = bytes + 2 * kLargePage;
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(g_trim_bytes));
    }
    mark_heap_for_large_pages(bytes);
}

void end_process_now(int code) {
    std::fflush(nullptr);  // _Exit leaves the C library's buffers unwritten
    std::_Exit(code);
}

}  // namespace vorn
