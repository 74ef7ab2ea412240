// How gap linking and making pieces use the pool: the size from which a pass goes there, the
// k-th of many values found on it, and the tally of the containment tests made ahead.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "operations/pool_passes.h"
#include "platform/parallel.h"

int64_t& vorn::pool_pass_from_points() {
    // A pass over fewer vertices takes less than waking the pool's threads and waiting for the
    // last of them, which on a busy machine is most of a millisecond: 1,000 random walks of
    // 120 vertices made pieces in twice the time on the pool (12 ms against 6), 4,000 walks
    // in two thirds of it (26 ms against 39), gap linking about even at both.
    static int64_t from = 400000;
    return from;
}

double vorn::nth_on_pool(const std::vector<FilledVector<double>>& parts, size_t k) {
    constexpr int kDigit = 11;
    constexpr size_t kBuckets = size_t(1) << kDigit;
    // Left to a plain selection: about what a pass over the values costs on the pool.
    constexpr size_t kFew = 4096;
    const int tasks = std::max(1, std::min(static_cast<int>(parts.size()), thread_count()));
    auto first_part = [&](int t) { return parts.size() * static_cast<size_t>(t) / static_cast<size_t>(tasks); };
    auto key = [](double v) { return std::bit_cast<uint64_t>(v) & ~(uint64_t{1} << 63); };  // -0 as +0
    uint64_t prefix = 0;  // the leading bits of the k-th's key found so far
    int known = 1;        // how many leading bits those are (the sign is 0)
    size_t left = 0;      // how many values share them
    for (const auto& p : parts) left += p.size();
    std::vector<uint32_t> counts(static_cast<size_t>(tasks) * kBuckets);
    auto shares = [&](uint64_t u) { return (u >> (64 - known)) == (prefix >> (64 - known)); };
    while (left > kFew && known < 64) {
        const int digit = std::min(kDigit, 64 - known), shift = 64 - known - digit;
        const uint64_t mask = (uint64_t{1} << digit) - 1;
        std::fill(counts.begin(), counts.end(), 0);
        parallel_for(tasks, [&](int t) {
            uint32_t* c = counts.data() + static_cast<size_t>(t) * kBuckets;
            for (size_t r = first_part(t); r < first_part(t + 1); ++r)
                for (const double v : parts[r]) {
                    const uint64_t u = key(v);
                    if (shares(u)) ++c[(u >> shift) & mask];
                }
        });
        for (uint64_t b = 0;; ++b) {
            size_t in = 0;
            for (int t = 0; t < tasks; ++t) in += counts[static_cast<size_t>(t) * kBuckets + b];
            if (k < in) {
                prefix |= b << shift;
                known += digit;
                left = in;
                break;
            }
            k -= in;
        }
    }
    std::vector<FilledVector<double>> found(static_cast<size_t>(tasks));
    parallel_for(tasks, [&](int t) {
        for (size_t r = first_part(t); r < first_part(t + 1); ++r)
            for (const double v : parts[r])
                if (shares(key(v))) found[t].push_back(v);
    });
    FilledVector<double> few;
    few.reserve(left);
    for (const auto& f : found) few.insert(few.end(), f.begin(), f.end());
    std::nth_element(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(k), few.end());
    return few[k];
}

vorn::GatherAheadTally& vorn::gather_ahead_tally() {
    static GatherAheadTally tally;
    return tally;
}
