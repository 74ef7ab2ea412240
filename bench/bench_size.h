// The short mode every benchmark program honours: with VORN_BENCH_SHORT=1 in the environment
// (as CI runs each program once) the inputs shrink so that every case takes a few ms.
#pragma once

#include <cstdlib>
#include <cstring>

inline bool bench_short() {
    const char* v = std::getenv("VORN_BENCH_SHORT");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The full size, or the short one in the short mode.
template <class T>
T bench_size(T full, T small) {
    return bench_short() ? small : full;
}
