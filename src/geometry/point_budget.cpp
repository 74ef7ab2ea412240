// The point budget of a read (geometry/point_budget.h).
#include "geometry/point_budget.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/heap.h"

namespace vorn {

namespace {

constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();

// What /proc/meminfo gives as available, and what the address-space limit leaves, in bytes.
uint64_t memory_for_points() {
    uint64_t avail = kUnlimited;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                avail = kb * 1024;
                break;
            }
        std::fclose(f);
    }
    return std::min(avail, address_space_left());
}

}  // namespace

uint64_t points_for_bytes(uint64_t file_bytes, uint64_t per_byte) {
    return kPointsBase + std::min<uint64_t>(file_bytes, kUnlimited / (2 * per_byte)) * per_byte;
}

uint64_t memory_for_bytes(uint64_t file_bytes, uint64_t per_byte) {
    const uint64_t points = points_for_bytes(file_bytes, per_byte);
    return std::min(points > kUnlimited / kBytesPerPoint ? kUnlimited : points * kBytesPerPoint, memory_for_points());
}

PointBudget::PointBudget(uint64_t file_bytes, uint64_t per_byte)
    : outer_left_(g_points_left), outer_refused_(g_points_refused) {
    // A page the PDF converter wrote is read within what the PDF itself may make: a small
    // PDF can make a page file of gigabytes.
    g_points_left = std::min({points_for_bytes(file_bytes, per_byte), memory_for_points() / kBytesPerPoint, outer_left_});
    g_points_refused = false;
}

PointBudget::PointBudget(const std::string& path, uint64_t per_byte) : PointBudget([&] {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}(), per_byte) {}

PointBudget::~PointBudget() {
    // A page file the converter made from the outer file that runs past its points makes the
    // outer file too large as well; outside any read nothing stays refused.
    const bool inner_refused = g_points_refused && outer_left_ != kUnlimited;
    g_points_left = outer_left_;
    g_points_refused = outer_refused_ || inner_refused;
}

}  // namespace vorn
