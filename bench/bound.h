// The lines scripts read from a benchmark's output, one a figure, each beginning with a word:
//   "bound NAME: FIGURE <= LIMIT ok|BROKEN"  a property that holds on any machine however loaded
//                                            (memory, counts, outputs equal): scripts/bench_short.sh
//                                            fails a program that prints BROKEN;
//   "timing bound NAME: FIGURE <= LIMIT ok|BROKEN"  a time over its anchor, both timed in the
//                                            same run in turns, the limit with room for the
//                                            run's own spread: scripts/bench_short.sh runs a
//                                            program that prints BROKEN again, and fails it
//                                            when the same bound breaks in every run;
//   "figure NAME: FIGURE (LIMIT on an idle machine; timing, not checked)"  a timing a loaded
//                                            machine can push past any fair limit: shown only.
#pragma once

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

inline bool print_bound(const char* name, double figure, double limit) {
    const bool ok = figure <= limit;
    std::printf("bound %s: %.4g <= %.4g %s\n", name, figure, limit, ok ? "ok" : "BROKEN");
    return ok;
}

inline bool print_timing_bound(const char* name, double figure, double limit) {
    const bool ok = figure <= limit;
    std::printf("timing bound %s: %.4g <= %.4g %s\n", name, figure, limit, ok ? "ok" : "BROKEN");
    return ok;
}

inline void print_timing_figure(const char* name, double figure, double limit) {
    std::printf("figure %s: %.4g (%.4g on an idle machine; timing, not checked)\n", name, figure, limit);
}

// The cores other processes left to this one since it was made: the cores it may use less the
// busy time of the whole machine (/proc/stat) that was not this process's, over the wall time;
// over a stretch too short for the kernel's ticks, less the load average of the last minute
// (but this process's own one). A timing bound of k threads holds only where k cores were
// free: on a machine busier than that, a helper thread waits for a core while the loop waits
// for it. A benchmark makes one for the whole program, so the stretch is long.
class FreeCores {
public:
    FreeCores() { m_start = sample(); }
    double free() const {
        const Sample end = sample();
        const double wall = end.wall - m_start.wall;
        cpu_set_t set;
        CPU_ZERO(&set);
        const int mine = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        const double online = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
        double others = 0;
        if (wall >= 0.2 && end.busy >= 0 && m_start.busy >= 0) {
            others = std::max(0.0, (end.busy - m_start.busy) - (end.self - m_start.self)) / wall;
        } else {
            double load = online;
            std::ifstream("/proc/loadavg") >> load;
            others = std::max(0.0, load - 1);
        }
        return std::max(0.0, std::min(static_cast<double>(mine), online - others));
    }

private:
    struct Sample {
        double wall = 0, self = 0, busy = -1;  // seconds; busy: every core's, -1 unread
    };
    static double clock_s(clockid_t c) {
        timespec ts{};
        clock_gettime(c, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    static Sample sample() {
        Sample s;
        s.wall = clock_s(CLOCK_MONOTONIC);
        s.self = clock_s(CLOCK_PROCESS_CPUTIME_ID);
        std::ifstream in("/proc/stat");
        std::string cpu;
        double user, nice, system, idle, iowait, irq, softirq, steal;
        if (in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal && cpu == "cpu")
            s.busy = (user + nice + system + irq + softirq + steal) / static_cast<double>(sysconf(_SC_CLK_TCK));
        return s;
    }
    Sample m_start;
};

// A timing bound of a run on `threads` threads: checked where that many cores were free of
// other work over the run (FreeCores), else shown as a figure with the cores that were.
inline void print_threads_bound(const char* name, double figure, double limit, int threads, double free_cores) {
    if (threads <= static_cast<int>(free_cores + 0.5)) {
        print_timing_bound(name, figure, limit);
        return;
    }
    std::printf("figure %s: %.4g (%.4g with %d cores free; timing, not checked: %.1f were)\n", name, figure, limit,
                threads, free_cores);
}
