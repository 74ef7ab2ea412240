// How gap linking and making pieces use the pool: the size of drawing from which a pass over
// it goes there, and a sort of a long array on it. The sort: parts sorted each on a thread,
// then merged pairwise in rounds, every merge cut into slices at the same output places
// (merge path), so the last merge runs on all threads too. For the arrays the operations sort
// by a key that tells every two elements apart, the order is the one std::sort gives; a short
// array is sorted in place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/parallel.h"

namespace vorn {

// The fewest vertices for which a pass of gap linking or making pieces over a drawing of few
// pieces hands its loops to the pool (a drawing of many pieces always does). A test sets it to
// 0 to send a small drawing through the pool's path; it is read at the start of every pass.
int64_t& pool_pass_from_points();

// What making pieces did with the containment tests it makes ahead of the outlines' turns,
// counted over the program's life, for tests: outlines tested ahead, outlines that found more
// than their window may keep (tested at their turns), and the finds tested ahead whose
// answers were taken at their turns and those tested for nothing; the passes worked out
// from where each polyline ends instead of move by move, and of those the ones settled from
// the outlines' containment forest.
struct GatherAheadTally {
    int64_t ahead = 0, over_cap = 0, kept = 0, thrown = 0, by_owners = 0, by_forest = 0;
};
GatherAheadTally& gather_ahead_tally();

// Below this many elements a merge costs more than the pool gives back.
inline constexpr size_t kPoolSortFrom = size_t(1) << 13;

// spare, when given, is room for n elements that the merges use instead of an array of their
// own: a caller that sorts pass after pass keeps memory already touched.
template <class T, class Less>
void sort_on_pool(T* v, size_t n, Less less, T* spare = nullptr) {
    if (n < kPoolSortFrom || thread_count() < 2) {
        std::sort(v, v + n, less);
        return;
    }
    constexpr int kParts = 16;  // a power of two: each round halves the runs
    size_t bound[kParts + 1];
    for (int c = 0; c <= kParts; ++c) bound[c] = n * static_cast<size_t>(c) / kParts;
    parallel_for(kParts, [&](int c) { std::sort(v + bound[c], v + bound[c + 1], less); });

    std::unique_ptr<T[]> own;
    if (!spare) {
        own = std::make_unique_for_overwrite<T[]>(n);
        spare = own.get();
    }
    T* src = v;
    T* dst = spare;
    // How many of the first k merged elements come from a (the rest from b), as std::merge
    // takes them: an element of a goes before an equal one of b.
    auto from_a = [&](const T* a, size_t na, const T* b, size_t nb, size_t k) {
        size_t lo = k > nb ? k - nb : 0, hi = std::min(k, na);
        while (lo < hi) {
            const size_t i = (lo + hi) / 2;
            if (less(b[k - i - 1], a[i])) hi = i;
            else lo = i + 1;
        }
        return lo;
    };
    for (int h = 1; h < kParts; h *= 2) {
        const int slices = 2 * h;  // per merged pair, so every round has kParts tasks
        parallel_for(kParts, [&](int t) {
            const int pair = t / slices, u = t % slices;
            const size_t a0 = bound[2 * pair * h], b0 = bound[(2 * pair + 1) * h], e = bound[(2 * pair + 2) * h];
            const size_t na = b0 - a0, nb = e - b0, len = na + nb;
            const size_t k0 = len * static_cast<size_t>(u) / slices, k1 = len * static_cast<size_t>(u + 1) / slices;
            const size_t i0 = from_a(src + a0, na, src + b0, nb, k0), i1 = from_a(src + a0, na, src + b0, nb, k1);
            std::merge(src + a0 + i0, src + a0 + i1, src + b0 + (k0 - i0), src + b0 + (k1 - i1), dst + a0 + k0, less);
        });
        std::swap(src, dst);
    }
    static_assert(kParts == 16, "an even number of rounds leaves the merged array in v");
}

template <class T, class A, class Less>
void sort_on_pool(std::vector<T, A>& v, Less less, T* spare = nullptr) {
    sort_on_pool(v.data(), v.size(), less, spare);
}

// The value std::nth_element puts at place k of the values of parts joined in any order, all
// of them finite and none below 0 (a +0 and a -0 count as one value): counted on the pool a few
// bits at a time from the top of the values' bit patterns, which order as the values do, until
// few share the k-th's leading bits; only those are then ordered. k is below the values' count.
double nth_on_pool(const std::vector<FilledVector<double>>& parts, size_t k);

}  // namespace vorn
