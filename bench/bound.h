// The lines scripts read from a benchmark's output, one a figure, each beginning with a word:
//   "bound NAME: FIGURE <= LIMIT ok|BROKEN"  a property that holds on any machine however loaded
//                                            (memory, counts, outputs equal): scripts/bench_short.sh
//                                            fails a program that prints BROKEN;
//   "figure NAME: FIGURE (LIMIT on an idle machine; timing, not checked)"  a timing a loaded
//                                            machine can push past any fair limit: shown only.
#pragma once

#include <cstdio>

inline bool print_bound(const char* name, double figure, double limit) {
    const bool ok = figure <= limit;
    std::printf("bound %s: %.4g <= %.4g %s\n", name, figure, limit, ok ? "ok" : "BROKEN");
    return ok;
}

inline void print_timing_figure(const char* name, double figure, double limit) {
    std::printf("figure %s: %.4g (%.4g on an idle machine; timing, not checked)\n", name, figure, limit);
}
