// Walking the pieces of a large drawing in order: a hint to the cache for what the walk will
// reach, so that it waits on memory far less than once per pointer it follows.
#pragma once

#include <memory>
#include <vector>

#include "geometry/path_group.h"

// Before the walk takes piece i: each piece ahead is asked one step further along the chain
// piece -> polyline array -> first polyline -> its first points the nearer it is, every step
// reading only what an earlier hint brought in. Only a hint: nothing changes.
inline void prefetch_pieces(const std::vector<std::unique_ptr<Cpiece>>& v, size_t i) {
    constexpr size_t kPiece = 12, kArray = 8, kPline = 4, kPoints = 2;
    size_t n = v.size();
    if (i + kPiece < n) __builtin_prefetch(v[i + kPiece].get());
    if (i + kArray < n) __builtin_prefetch(v[i + kArray]->plines.data());
    if (i + kPline < n && !v[i + kPline]->plines.empty()) __builtin_prefetch(v[i + kPline]->plines[0].get());
    if (i + kPoints < n && !v[i + kPoints]->plines.empty()) __builtin_prefetch(v[i + kPoints]->plines[0]->points.data());
}
