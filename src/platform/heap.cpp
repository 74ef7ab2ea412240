// The allocator's thresholds, set through the C library, and the end of a process that frees nothing.
#include "platform/heap.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace vorn {

void keep_freed_heap() {
    constexpr int kTrimBytes = 256 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
    // A block of its own mapping is given back when freed, and its pages fault in again on the
    // next read: a path of a million points read again took 15 times as long as one of a
    // quarter of that. The C library still maps when the heap cannot grow.
    mallopt(M_MMAP_MAX, 0);
}

void end_process_now(int code) {
    std::fflush(nullptr);  // _Exit leaves the C library's buffers unwritten
    std::_Exit(code);
}

}  // namespace vorn
