// The allocator's thresholds, set through the C library.
#include "platform/heap.h"

#include <malloc.h>

namespace vorn {

void keep_freed_heap() {
    constexpr int kTrimBytes = 256 << 20;
    constexpr int kMmapBytes = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimBytes);
    mallopt(M_MMAP_THRESHOLD, kMmapBytes);
}

}  // namespace vorn
