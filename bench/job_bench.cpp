// A whole unattended job: a 10 MB HPGL drawing opened, processed and sent by the vorn program
// ("vorn /m /f FILE /q") to the loopback machine, timed from the start of the process to its
// end. Beside it stands the sum of the steps timed alone in this process on the same drawing
// and settings: the read, the after-open processing, the send and, as the program's exit does
// it, the link's close ("init2" and the pause after it). The job is printed as the steps' own
// work + the pauses the machine protocol asks for (measured in the send and the close) + the
// rest, which is what the program adds: its start and its exit (bound 0.1 s); the whole job
// should stay within 1.25 times the sum of the read, the processing and the send. Beside the rest
// stands its floor, measured in the same run: the program started and ended with nothing to
// do ("vorn --version": its libraries loaded and linked, its settings read), the least any
// start costs. The program is started as a shell starts it (posix_spawn): a fork of this
// process would first copy the page tables of the drawing the steps left here. On a machine
// that others load, wall time blurs the rest by more than its size: it is also printed in
// processor time, the program's (wait4) less the steps' on this thread, with both sides on
// one thread (VORN_THREADS=1) so that no helper thread's time goes uncounted on either side.
// The steps start on memory handed back to the system (with the allocator set as the program
// sets it), as the program's do: a new process
// faults in every page of its drawing, which is no cost of its start or exit; the pages each
// side faulted in are printed beside the times. VORN_BENCH_SHORT=1 sends 64 KiB of HPGL.
// BM_WholeJobBesideRead sets whole jobs beside their reads and beside other programs reading
// the same files (hp2xx for HPGL, ezdxf for DXF); BM_AfterOpenSteps times the after-open chain
// step by step on one thread and on all, and prints the chain's serial share beside a bare loop's.
// BM_JobMemoryBesideRead sets the peak memory of the whole job without the send beside that of
// the read alone, both fresh processes.
// BM_HostileGrowth grows the drawings whose cost once grew far past their size (a dense sheet of
// parts, rays from one point, strokes from points near one another, curves of 100 m, text as
// outlines in a PDF, DXF text 10 m high) at 1x, 4x and 16x and prints each one's growth beside
// linear, the dense sheet's job beside ezdxf.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "bound.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "flows/after_open.h"
#include "loopback.h"
#include "machine_sim.h"
#include "other_program.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/parallel.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "machine/link.h"

namespace {

using clock_type = std::chrono::steady_clock;

const size_t kBytes = bench_size<size_t>(10u << 20, 64u << 10);

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Processor time of this thread, in seconds.
double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Polylines of 100 points with pens 1 to 5 inside the 2400 x 1500 mm work area, in plotter
// units (40 a millimetre), until the file holds about kBytes.
std::string drawing(size_t bytes = kBytes) {
    std::string s = "IN;";
    for (int i = 0; s.size() < bytes; ++i) {
        const int y0 = 200 + (i * 37) % 56000;
        s += "SP" + std::to_string(1 + i % 5) + ";PU200," + std::to_string(y0) + ";PD";
        for (int j = 1; j < 100; ++j) {
            s += std::to_string(200 + j * 900) + "," + std::to_string(y0 + (j % 7) * 13);
            s += j < 99 ? "," : ";";
        }
    }
    return s;
}

struct Job {
    std::unique_ptr<vorn_test::MachineSim> sim;
    std::string home, file;
    int plines = 0;

    Job() {
        vorn::set_message_log_to_stderr(true);
        vorn_test::use_test_local_address();
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        sim = std::make_unique<vorn_test::MachineSim>(o);
        sim->log_requests(false);
        home = (std::filesystem::temp_directory_path() / ("vorn-job-bench-" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::create_directories(home);
        file = home + "job.plt";
        vorn::write_file_atomic(file, drawing());
        // The demonstration settings, written for the program and used by this process too.
        Cengine& e = theEngine;
        e.m_exe_dir = home;
        for (int k = 0; k < 4; ++k) e.m_machine_ip[k] = static_cast<int>((o.base_ip >> (24 - 8 * k)) & 255);
        e.m_port = 5001;
        e.m_beams = 0;
        e.m_auto_send = 1;
        e.m_instance_mode = 2;
        e.m_paging_on = 0;
        e.m_delete_after_send = 0;
        e.m_language = 2;
        e.save_params(0);
        e.m_board_date = 6241122;
        e.m_board_ip = o.base_ip;
    }
    ~Job() { std::filesystem::remove_all(home); }
};

Job& job() {
    static Job j;
    return j;
}

struct Steps {
    double read = 0, process = 0, send = 0;
    double close = 0;   // "init2" and the pause after it, as the program's exit sends it
    double send_pauses = 0, close_pauses = 0;  // what they slept, as the protocol asks
    double cpu = 0;  // processor time of all four on this thread
    long faults = 0;  // pages the process faulted in meanwhile
};

long page_faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The steps alone, in seconds, on the job's file or another (HPGL, or any kind by its name).
bool steps(Steps* t, const std::string& file = job().file, bool by_extension = false) {
    Cengine& e = theEngine;
    CvornDoc doc;
    e.new_document(nullptr);
    ::malloc_trim(0);
    vorn::keep_freed_heap();  // the heap as the program starts with it
    const long faults0 = page_faults();
    const double cpu0 = thread_cpu_seconds();
    auto t0 = clock_type::now();
    if ((by_extension ? e.read_by_extension(file, 0) : e.read_hpgl(file, 0)) != 0) return false;
    t->read = seconds_since(t0);
    t0 = clock_type::now();
    e.after_open(0);
    t->process = seconds_since(t0);
    job().plines = e.count_plines(0);
    const int64_t slept0 = vorn::slept_us();
    t0 = clock_type::now();
    const int r = doc.SendToMachine(0, 0);
    t->send = seconds_since(t0);
    const int64_t slept1 = vorn::slept_us();
    t0 = clock_type::now();
    if (e.m_sock_connected) e.close_machine_link(kViewLinkClosePauseMs);
    t->close = seconds_since(t0);
    t->cpu = thread_cpu_seconds() - cpu0;
    t->faults = page_faults() - faults0;
    t->send_pauses = double(slept1 - slept0) / 1e6;
    t->close_pauses = double(vorn::slept_us() - slept1) / 1e6;
    e.close_all_links();
    e.new_document(nullptr);
    return r == 0;
}

// The program with these arguments started, with its own home (the job's unless given) and no display (it chooses the
// offscreen platform); its standard error to err_fd when not -1. Its process, or -1.
pid_t start_program(std::vector<const char*> args, int err_fd = -1, const std::string& home = job().home) {
    args.insert(args.begin(), VORN_BINARY);
    args.push_back(nullptr);
    // Its own home, no display: the program chooses the offscreen platform.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("VORN_HOME=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 ||
            v.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env_text.push_back(v);
    }
    env_text.push_back("VORN_HOME=" + home);
    env_text.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> env;
    for (std::string& v : env_text) env.push_back(v.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t io;
    ::posix_spawn_file_actions_init(&io);
    if (err_fd >= 0) {
        ::posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&io, err_fd, 2);
    }
    pid_t pid = -1;
    const int r = ::posix_spawn(&pid, VORN_BINARY, &io, nullptr, const_cast<char* const*>(args.data()), env.data());
    ::posix_spawn_file_actions_destroy(&io);
    return r == 0 ? pid : -1;
}

// The program with these arguments, end to end; its exit status, or -1 when it could not be
// started.
int program(std::vector<const char*> args, double* seconds, double* cpu_seconds = nullptr, long* faults = nullptr,
            double* peak_mb = nullptr, const std::string& home = job().home) {
    auto t0 = clock_type::now();
    const pid_t pid = start_program(std::move(args), -1, home);
    if (pid < 0) return -1;
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    *seconds = seconds_since(t0);
    if (faults) *faults = use.ru_minflt + use.ru_majflt;
    if (peak_mb) *peak_mb = double(use.ru_maxrss) / 1024;
    if (cpu_seconds)
        *cpu_seconds = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The job: open, process, send, quit.
int program(double* seconds, double* cpu_seconds, long* faults) {
    return program({"/m", "/f", job().file.c_str(), "/q"}, seconds, cpu_seconds, faults);
}

// The floor of any start: the program loads, reads its settings, answers and ends.
double floor_seconds(double* cpu_seconds, long* faults) {
    double s = 0;
    return program({"--version"}, &s, cpu_seconds, faults) == 0 ? s : 0;
}

void BM_WholeJob(benchmark::State& state) {
    ::setenv("VORN_THREADS", "1", 1);  // here and, through the environment, in the program
    vorn::keep_freed_heap();  // as the program starts
    double whole = 0, floor = 0, cpu = 0, floor_cpu = 0, steps_cpu = 0;
    double faults = 0, floor_faults = 0, steps_faults = 0;
    Steps sum;
    int runs = 0;
    for (auto _ : state) {
        Steps t;
        double s = 0, c = 0, fc = 0;
        long f = 0, ff = 0;
        floor += floor_seconds(&fc, &ff);
        floor_cpu += fc;
        floor_faults += double(ff);
        if (!steps(&t)) {
            state.SkipWithError("the steps alone failed");
            break;
        }
        if (program(&s, &c, &f) != 0) {
            state.SkipWithError("the program did not send the job");
            break;
        }
        if (static_cast<int>(job().sim->job(1).plines.size()) != job().plines) {
            state.SkipWithError("the machine did not take the whole job");
            break;
        }
        whole += s;
        cpu += c;
        steps_cpu += t.cpu;
        faults += double(f);
        steps_faults += double(t.faults);
        sum.read += t.read;
        sum.process += t.process;
        sum.send += t.send;
        sum.close += t.close;
        sum.send_pauses += t.send_pauses;
        sum.close_pauses += t.close_pauses;
        ++runs;
    }
    if (runs == 0) return;
    whole /= runs;
    floor /= runs;
    cpu /= runs;
    floor_cpu /= runs;
    steps_cpu /= runs;
    faults /= runs;
    floor_faults /= runs;
    steps_faults /= runs;
    const double rest_cpu = cpu - steps_cpu;
    const double steps_s = (sum.read + sum.process + sum.send) / runs, close = sum.close / runs;
    const double send_pauses = sum.send_pauses / runs, close_pauses = sum.close_pauses / runs;
    // The whole job as the steps' own work, the pauses the protocol asks for (in the send and
    // in the link's close at exit), and the rest: the program's start and exit.
    const double pauses = send_pauses + close_pauses;
    const double work = steps_s + close - pauses;
    const double rest = whole - steps_s - close;
    state.counters["whole_s"] = whole;
    state.counters["steps_sum_s"] = steps_s;
    state.counters["whole_of_sum"] = whole / steps_s;
    state.counters["bound_of_sum"] = 1.25;
    state.counters["close_s"] = close;
    state.counters["whole_of_sum_and_close"] = whole / (steps_s + close);
    state.counters["work_s"] = work;
    state.counters["pauses_s"] = pauses;
    state.counters["rest_s"] = rest;
    state.counters["rest_bound_s"] = 0.1;
    state.counters["start_floor_s"] = floor;
    state.SetLabel("the program a fresh process (cold); its steps in this process on a heap handed back");
    print_timing_figure("whole_job_of_steps", whole / steps_s, 1.25);
    print_timing_figure("whole_job_rest_s", rest, 0.1);
    state.counters["program_cpu_s"] = cpu;
    state.counters["steps_cpu_s"] = steps_cpu;
    state.counters["rest_cpu_s"] = rest_cpu;
    state.counters["start_floor_cpu_s"] = floor_cpu;
    state.counters["program_faults"] = faults;
    state.counters["steps_faults"] = steps_faults;
    state.counters["start_floor_faults"] = floor_faults;
    state.counters["mb"] = double(kBytes) / (1 << 20);
    std::printf("whole job %.3f s = steps %.3f s + protocol pauses %.3f s + the rest %.3f s (start and exit; "
                "bound 0.1 s; floor of any start %.3f s)\n"
                "  steps: read %.3f, process %.3f, send %.3f less its pauses %.3f, link's close at exit %.3f less "
                "its pauses %.3f\n"
                "  whole job %.3f x the sum of read, process and send (bound 1.25 x)\n"
                "  in processor time: the program %.3f s = steps %.3f s + the rest %.3f s (bound 0.1 s; floor of "
                "any start %.3f s)\n"
                "  pages faulted in: the program %.0f, the steps %.0f, the floor of any start %.0f\n",
                whole, work, pauses, rest, floor, sum.read / runs, sum.process / runs, sum.send / runs, send_pauses, close,
                close_pauses, whole / steps_s, cpu, steps_cpu, rest_cpu, floor_cpu, faults, steps_faults,
                floor_faults);
}

// hp2xx (Debian's plotter-file converter) turning the file into EPS, in seconds; 0 when it is
// not installed.
double hp2xx_seconds(const std::string& file) {
    const std::string out = file + ".eps";
    const double s = other_program_seconds("/usr/bin/hp2xx", {"hp2xx", "-q", "-m", "eps", "-f", out.c_str(), file.c_str()});
    std::filesystem::remove(out);
    return s;
}

// Debian's python, which has python3-ezdxf (a python of another installation earlier on the
// path may not); false when either is missing.
bool have_ezdxf() {
    static const bool yes =
        other_program_seconds("/usr/bin/python3", {"python3", "-c", "import ezdxf"}) > 0;
    return yes;
}

// ezdxf reading the file into its document, as a whole process, in seconds.
double ezdxf_seconds(const std::string& file) {
    const std::string code = "import ezdxf; ezdxf.readfile('" + file + "')";
    return other_program_seconds("/usr/bin/python3", {"python3", "-c", code.c_str()});
}

// The random walks of bench/random_walks_dxf.py, written by ezdxf once per size.
std::string walks_file(int walks) {
    const std::string file = job().home + "walks" + std::to_string(walks) + ".dxf";
    if (std::filesystem::exists(file)) return file;
    const std::string script = std::string(VORN_BENCH_DIR) + "/random_walks_dxf.py";
    const std::string count = std::to_string(walks);
    if (other_program_seconds("/usr/bin/python3", {"python3", script.c_str(), file.c_str(), count.c_str()}) <= 0)
        return "";
    return file;
}

// The whole job of a drawing beside its read alone, on one thread in this process (bound: the
// job within 2 x the read), and beside another program reading the same file as a whole
// process (bound: 1 x): hp2xx into EPS for HPGL of range(1) bytes (range(0) == 0), ezdxf for
// ezdxf's own random walks of range(1) polylines (range(0) == 1). A row whose other program is
// not installed is printed without it, or left out with a note where it would write the file.
void BM_WholeJobBesideRead(benchmark::State& state) {
    ::setenv("VORN_THREADS", "1", 1);
    vorn::keep_freed_heap();
    const bool dxf = state.range(0) == 1;
    std::string file;
    if (dxf) {
        if (!have_ezdxf()) {
            std::printf("DXF of random walks: python3-ezdxf is not installed (scripts/setup.sh installs it): no row\n");
            state.SkipWithError("python3-ezdxf is not installed");
            return;
        }
        file = walks_file(bench_size<int>(static_cast<int>(state.range(1)), 20));
        if (file.empty()) {
            state.SkipWithError("ezdxf did not write the walks");
            return;
        }
    } else {
        const size_t bytes = bench_size<size_t>(static_cast<size_t>(state.range(1)), 64u << 10);
        file = job().home + "size" + std::to_string(bytes) + ".plt";
        vorn::write_file_atomic(file, drawing(bytes));
    }
    const double mb = double(std::filesystem::file_size(file)) / (1 << 20);
    double whole = 0, read = 0, other = 0, link = 0, pauses = 0;
    int runs = 0;
    for (auto _ : state) {
        // The read alone, and what the machine link takes of the job: the send and the link's
        // close at exit, with the pauses the protocol asks for.
        Steps t;
        if (!steps(&t, file, dxf)) {
            state.SkipWithError("the steps alone failed");
            break;
        }
        read += t.read;
        link += t.send + t.close;
        pauses += t.send_pauses + t.close_pauses;
        double s = 0;
        if (program({"/m", "/f", file.c_str(), "/q"}, &s) != 0) {
            state.SkipWithError("the program did not send the job");
            break;
        }
        whole += s;
        other += dxf ? ezdxf_seconds(file) : hp2xx_seconds(file);
        ++runs;
    }
    if (!dxf) std::filesystem::remove(file);
    if (runs == 0) return;
    whole /= runs, read /= runs, other /= runs, link /= runs, pauses /= runs;
    state.counters["mb"] = mb;
    state.counters["whole_s"] = whole;
    state.counters["read_s"] = read;
    state.counters["whole_of_read"] = whole / read;
    state.counters["bound_of_read"] = 2;
    state.SetLabel(vorn::c_format("the job and %s fresh processes (cold); the read in this process",
                                  dxf ? "ezdxf" : "hp2xx"));
    print_timing_figure(dxf ? "dxf_whole_job_of_read" : "hpgl_whole_job_of_read", whole / read, 2);
    const char* kind = dxf ? "DXF of random walks" : "HPGL";
    const char* other_name = dxf ? "ezdxf" : "hp2xx";
    std::printf("%.1f MB of %s: whole job %.3f s = %.2f x the read alone (%.3f s; bound 2 x)", mb, kind, whole,
                whole / read, read);
    if (other > 0) {
        state.counters[std::string(other_name) + "_s"] = other;
        state.counters["whole_of_other"] = whole / other;
        std::printf("; %s %.3f s, the whole job %.2f x %s (bound 1 x)\n", other_name, other, whole / other, other_name);
        print_timing_figure(dxf ? "dxf_whole_job_of_ezdxf" : "hpgl_whole_job_of_hp2xx", whole / other, 1);
    } else {
        std::printf("; %s is not installed (scripts/setup.sh installs it): no comparison\n", other_name);
    }
    // The machine link is a floor no work of the program's lowers: the pauses after commands
    // and after "init2", and one acknowledged packet at a time.
    state.counters["link_s"] = link;
    state.counters["link_pauses_s"] = pauses;
    // The link is timed in this process, not in the program's: the difference is an estimate.
    std::printf("  of it the machine link %.3f s (send and close at exit, %.3f s of them the protocol's pauses, "
                "timed in this process); the job less that link %.3f s", link, pauses, whole - link);
    if (other > 0) std::printf(" = %.2f x %s", (whole - link) / other, other_name);
    std::printf("\n");
}

// The threads "all" means: the pool's own count, capped by VORN_THREADS as this program found it
// (a run pinned to a few cores sets it to their number); the cases above set it to 1.
const int g_threads_given = [] {
    const char* v = std::getenv("VORN_THREADS");
    return v ? std::atoi(v) : 0;
}();

int all_threads() {
    if (g_threads_given > 0) ::setenv("VORN_THREADS", std::to_string(g_threads_given).c_str(), 1);
    else ::unsetenv("VORN_THREADS");
    return vorn::thread_count();
}

// What this machine gives p threads over one on work that shares nothing: a bare loop of
// arithmetic on threads of its own. On a machine that others load it falls well below p, and
// the chain's speed-up with it.
double machine_speedup(int p) {
    const long steps = bench_size<long>(40000000, 400000);
    auto seconds = [steps](int threads) {
        const auto t0 = clock_type::now();
        std::vector<std::thread> run;
        for (int k = 0; k < threads; ++k)
            run.emplace_back([steps, threads, k] {
                double s = k;
                for (long i = 0; i < steps / threads; ++i) s += std::sqrt(double(i) + s * 1e-9);
                benchmark::DoNotOptimize(s);
            });
        for (std::thread& t : run) t.join();
        return seconds_since(t0);
    };
    return seconds(1) / seconds(p);
}

// The after-open chain as the program itself runs it on a file (`vorn /m /f FILE /q`, threads
// allowed through VORN_THREADS), from its process's own heap and threads: the seconds from the
// line saying its first step began to the line saying it ended, each timed as it arrives; 0 when
// the program gave no such lines.
double program_chain_seconds(const std::string& file, int threads) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
    ::setenv("VORN_THREADS", std::to_string(threads).c_str(), 1);
    ::setenv("VORN_TEST_HOLD_AFTER_OPEN", "100000", 1);  // no step waits: the steps are only told
    const pid_t pid = start_program({"/m", "/f", file.c_str(), "/q"}, fds[1]);
    ::unsetenv("VORN_TEST_HOLD_AFTER_OPEN");
    ::unsetenv("VORN_THREADS");
    ::close(fds[1]);
    double chain = 0;
    if (pid >= 0) {
        std::unique_ptr<FILE, int (*)(FILE*)> err(::fdopen(fds[0], "r"), &::fclose);
        if (!err) ::close(fds[0]);  // so that the program's writes fail rather than wait
        fds[0] = -1;
        char line[4096];
        std::optional<clock_type::time_point> first;
        while (err && std::fgets(line, sizeof line, err.get())) {
            const auto now = clock_type::now();
            const std::string_view l(line);
            if (!first && l.find("after-open step 1 of") != l.npos) first = now;
            else if (first && chain == 0 && l.find("after-open processing ran") != l.npos)
                chain = std::chrono::duration<double>(now - *first).count();
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (fds[0] >= 0) ::close(fds[0]);
    return chain;
}

// Karp-Flatt's serial fraction of a speed-up s on p threads.
double serial_fraction(double s, int p) { return p > 1 && s > 0 ? (p / s - 1) / (p - 1) : 1; }

// The after-open chain of the program's default settings on the drawing of a read, step by
// step: on one thread and on all the pool may use, each side run twice and the second run
// counted. For each step its time on one thread, on all, its share of the one-thread chain and
// the time it stayed on one thread among all (outside the pool's loops); for the chain
// Karp-Flatt's serial fraction e = (p * Tp / T1 - 1) / (p - 1), the share of the chain that no
// number of threads speeds up (bound: below 0.30 at 8 threads). HPGL of range(1) bytes
// (range(0) == 0) or ezdxf's walks of range(1) polylines (range(0) == 1).
void BM_AfterOpenSteps(benchmark::State& state) {
    const bool dxf = state.range(0) == 1;
    std::string file;
    if (dxf) {
        if (!have_ezdxf()) {
            state.SkipWithError("python3-ezdxf is not installed");
            return;
        }
        file = walks_file(bench_size<int>(static_cast<int>(state.range(1)), 20));
    } else {
        const size_t bytes = bench_size<size_t>(static_cast<size_t>(state.range(1)), 64u << 10);
        file = job().home + "steps" + std::to_string(bytes) + ".plt";
        vorn::write_file_atomic(file, drawing(bytes));
    }
    if (file.empty()) {
        state.SkipWithError("ezdxf did not write the walks");
        return;
    }
    const double mb = double(std::filesystem::file_size(file)) / (1 << 20);
    Cengine& e = theEngine;
    const int p = all_threads();
    std::vector<AfterOpenStepTime> one, all;
    double t1 = 0, tp = 0;
    for (auto _ : state) {
        // A first round only warms the heap and the pool, so that neither side pays for them.
        for (int threads : {1, p, 1, p}) {
            ::setenv("VORN_THREADS", std::to_string(threads).c_str(), 1);
            e.new_document(nullptr);
            ::malloc_trim(0);
            vorn::keep_freed_heap();  // the heap as the program starts with it
            if ((dxf ? e.read_by_extension(file, 0) : e.read_hpgl(file, 0)) != 0) {
                state.SkipWithError("the read failed");
                break;
            }
            std::vector<AfterOpenStepTime>& steps = threads == 1 ? one : all;
            steps.clear();
            time_after_open_steps(&steps);
            auto t0 = clock_type::now();
            e.after_open(0);
            (threads == 1 ? t1 : tp) = seconds_since(t0);
            time_after_open_steps(nullptr);
        }
        e.new_document(nullptr);
    }
    ::unsetenv("VORN_THREADS");
    // The same chain in the program's own process, one thread and all in turn, each side's
    // median: this process's heap has served earlier rounds, the program's starts fresh.
    std::vector<double> in_one, in_all;
    for (int k = 0; k < bench_size(3, 1); ++k) {
        in_one.push_back(program_chain_seconds(file, 1));
        in_all.push_back(program_chain_seconds(file, p));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double pt1 = median(in_one), ptp = median(in_all);
    if (!dxf) std::filesystem::remove(file);
    if (one.empty() || one.size() != all.size()) return;
    std::printf("after-open chain on %.1f MB of %s, %zu steps: one thread | %d threads | share of one | "
                "on one thread among %d\n",
                mb, dxf ? "DXF of random walks" : "HPGL", one.size(), p, p);
    for (size_t k = 0; k < one.size(); ++k)
        std::printf("  %2zu %-26s %8.4f s | %8.4f s | %5.1f %% | %8.4f s\n", k + 1, one[k].name.c_str(), one[k].seconds,
                    all[k].seconds, 100 * one[k].seconds / t1, all[k].seconds - all[k].pool_seconds);
    const double serial = serial_fraction(t1 / tp, p);
    std::printf("  chain %.4f s | %.4f s: %.2f x on %d threads; serial fraction (Karp-Flatt) %.2f (bound 0.30 at 8)\n",
                t1, tp, t1 / tp, p, serial);
    if (pt1 > 0 && ptp > 0) {
        std::printf("  in the program's own process (vorn /m /f FILE /q, the step lines timed as they arrive): "
                    "%.4f s | %.4f s: %.2f x; serial fraction %.2f (bound 0.30 at 8)\n",
                    pt1, ptp, pt1 / ptp, serial_fraction(pt1 / ptp, p));
        state.counters["program_chain_1_s"] = pt1;
        state.counters["program_chain_p_s"] = ptp;
        state.counters["program_serial_fraction"] = serial_fraction(pt1 / ptp, p);
    }
    if (p > 1) {
        const double bare = machine_speedup(p);
        std::printf("  beside it a bare loop of arithmetic on %d threads of its own: %.2f x (serial fraction %.2f)\n", p,
                    bare, serial_fraction(bare, p));
        state.counters["bare_loop_x"] = bare;
    }
    state.counters["mb"] = mb;
    state.counters["chain_1_s"] = t1;
    state.counters["chain_p_s"] = tp;
    state.counters["threads"] = p;
    state.counters["serial_fraction"] = serial;
    state.counters["serial_bound"] = 0.30;
}

// The kinds of drawing whose cost once grew far past their size, as the tests' generator writes
// them (tests/data/import/make_hostile_files.py), each with its size at 1x, full and short.
struct GrowthKind {
    const char* name;
    size_t full, short_size;
};
const GrowthKind kGrowthKinds[] = {
    {"dense_sheet.dxf", 256 << 10, 16 << 10},
    {"rays.plt", 16 << 10, 2 << 10},
    {"fan.plt", 64 << 10, 2 << 10},
    {"huge_circles.plt", 16 << 10, 2 << 10},
    {"huge_arcs.plt", 16 << 10, 2 << 10},
    {"pdf_text.pdf", 4 << 10, 1 << 10},
    {"dxf_text_10m.dxf", 16 << 10, 2 << 10},
};

// The file of kind k at scale times its size, written once; empty when the generator failed
// (Debian's python writes the dense sheet with its python3-ezdxf).
std::string grown_file(int k, int scale) {
    const GrowthKind& g = kGrowthKinds[k];
    const std::string dir = job().home + "grown" + std::to_string(k) + "x" + std::to_string(scale);
    const std::string file = dir + "/" + g.name;
    if (std::filesystem::exists(file)) return file;
    const std::string script = std::string(VORN_BENCH_DIR) + "/../tests/data/import/make_hostile_files.py";
    const std::string bytes = std::to_string(bench_size(g.full, g.short_size) * scale);
    if (other_program_seconds("/usr/bin/python3", {"python3", script.c_str(), dir.c_str(), "--grow", g.name,
                                                   bytes.c_str()}) <= 0)
        return "";
    return file;
}

// The whole job of each kind at 1x, 4x and 16x of its size, one thread, a fresh process each:
// its processor time and peak memory, and the growth of the time over the 1x case's printed
// beside linear (4, 16; bound 4.5 a 4x); a file of up to 1 MB within 5 s and 512 MB. The dense
// sheet's job is set beside ezdxf reading the same file as a whole process (bound: 1 x).
void BM_HostileGrowth(benchmark::State& state) {
    static std::map<int, double> first_cpu;
    ::setenv("VORN_THREADS", "1", 1);
    const int k = static_cast<int>(state.range(0)), scale = static_cast<int>(state.range(1));
    const std::string file = grown_file(k, scale);
    if (file.empty()) {
        state.SkipWithError("the generator did not write the file (is python3-ezdxf installed?)");
        return;
    }
    double wall = 0, cpu = 0, peak = 0;
    int status = -1;
    for (auto _ : state) status = program({"/m", "/f", file.c_str(), "/q"}, &wall, &cpu, nullptr, &peak);
    if (status < 0) {
        state.SkipWithError("the program did not start");
        return;
    }
    if (scale == 1) first_cpu[k] = cpu;
    const double kb = double(std::filesystem::file_size(file)) / 1024;
    // 3 is a refused file, or nothing left to send inside the work area (text 10 m high).
    const std::string outcome = status == 0 ? "sent" : "ended " + std::to_string(status);
    state.counters["kb"] = kb;
    state.counters["cpu_s"] = cpu;
    state.counters["peak_mb"] = peak;
    state.SetLabel(outcome);
    std::printf("%s at %dx (%.0f KB): %s, %.2f s processor, %.0f MB peak (bound for up to 1 MB: 5 s, 512 MB)",
                kGrowthKinds[k].name, scale, kb, outcome.c_str(), cpu, peak);
    if (scale > 1 && first_cpu.count(k) && first_cpu[k] > 0) {
        state.counters["growth"] = cpu / first_cpu[k];
        state.counters["linear"] = scale;
        std::printf("; growth %.2f beside linear %d (bound %.2f: 4.5 a 4x)", cpu / first_cpu[k], scale,
                    std::pow(4.5, std::log(scale) / std::log(4.0)));
    }
    std::printf("\n");
    if (k == 0 && have_ezdxf()) {
        const double other = ezdxf_seconds(file);
        if (other > 0) {
            state.counters["ezdxf_s"] = other;
            state.counters["whole_of_ezdxf"] = wall / other;
            std::printf("  whole job %.3f s = %.2f x ezdxf's read of the same file (%.3f s; bound 1 x)\n", wall,
                        wall / other, other);
        }
    }
}

// A program folder beside the job's with its settings and the automatic send off.
std::string quiet_home() {
    Cengine& e = theEngine;
    const std::string home = job().home + "no-send/";
    std::filesystem::create_directories(home);
    const int send = e.m_auto_send;
    const std::string dir = e.m_exe_dir;
    e.m_auto_send = 0;
    e.m_exe_dir = home;
    e.save_params(0);
    e.m_exe_dir = dir;
    e.m_auto_send = send;
    return home;
}

// The least peak memory, in MB, of three runs of the program, as /usr/bin/time counts it: a
// process started from this one would count this one's peak as its own (the kernel keeps the
// peak across exec), and the kernel's large pages make a single peak vary by a few MB. -1 when
// time is not installed or a run did not end with status 0.
double least_peak_mb(const char* path, const std::vector<const char*>& args, const std::string& home) {
    const std::string out = home + "peak.txt";
    double least = -1;
    for (int run = 0; run < 3; ++run) {
        std::vector<const char*> argv{"time", "-f", "%M", "-o", out.c_str(), path};
        argv.insert(argv.end(), args.begin(), args.end());
        argv.push_back(nullptr);
        std::vector<std::string> env_text{"VORN_HOME=" + home, "QT_QPA_PLATFORM=offscreen", "VORN_THREADS=1"};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("PATH=", 0) == 0 || std::string_view(*e).rfind("TMPDIR=", 0) == 0)
                env_text.push_back(*e);
        std::vector<char*> env;
        for (std::string& v : env_text) env.push_back(v.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t io;
        ::posix_spawn_file_actions_init(&io);
        ::posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int r =
            ::posix_spawn(&pid, "/usr/bin/time", &io, nullptr, const_cast<char* const*>(argv.data()), env.data());
        ::posix_spawn_file_actions_destroy(&io);
        if (r != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::string text;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || vorn::read_file(out, &text) != vorn::ReadResult::ok) return -1;
        const double mb = std::atof(text.c_str()) / 1024;
        if (least < 0 || mb < least) least = mb;
    }
    return least;
}

// The peak memory of the whole job without the send ("vorn /m /f FILE /q", the after-open
// processing of the job's settings) beside that of the read alone ("vorn_dump --count FILE",
// the reader's own program, as scripts/beside_anchors.sh times it), each above its program's
// floor (the same run on a drawing of one polyline): fresh processes in this run, the least of
// three peaks as the system counts them. Bound: the job holds at most 1.5 x what the read
// holds, so the processing's copies (the undo snapshot of the drawing as read among them) stay
// within half the drawing. HPGL of range(0) bytes.
void BM_JobMemoryBesideRead(benchmark::State& state) {
    if (!*VORN_DUMP_BINARY) {
        std::printf("job memory: the dump tool is built with the tests (VORN_TESTS): no row\n");
        state.SkipWithError("vorn_dump was not built");
        return;
    }
    static const std::string home = quiet_home();
    const size_t bytes = bench_size<size_t>(static_cast<size_t>(state.range(0)), 8u << 20);
    const std::string file = job().home + "memory" + std::to_string(bytes) + ".plt";
    const std::string tiny = job().home + "memory-floor.plt";
    vorn::write_file_atomic(file, drawing(bytes));
    vorn::write_file_atomic(tiny, drawing(1024));  // one polyline
    double job_mb = -1, job_floor = -1, read_mb = -1, read_floor = -1;
    for (auto _ : state) {
        job_floor = least_peak_mb(VORN_BINARY, {"/m", "/f", tiny.c_str(), "/q"}, home);
        job_mb = least_peak_mb(VORN_BINARY, {"/m", "/f", file.c_str(), "/q"}, home);
        read_floor = least_peak_mb(VORN_DUMP_BINARY, {"--count", tiny.c_str()}, home);
        read_mb = least_peak_mb(VORN_DUMP_BINARY, {"--count", file.c_str()}, home);
    }
    std::filesystem::remove(file);
    std::filesystem::remove(tiny);
    if (job_floor < 0 || job_mb < 0 || read_floor < 0 || read_mb < 0) {
        state.SkipWithError("a run did not end with status 0 (or /usr/bin/time is missing: scripts/setup.sh)");
        return;
    }
    const double mb = double(bytes) / (1 << 20), held = job_mb - job_floor, read = read_mb - read_floor;
    state.counters["job_peak_mb"] = job_mb;
    state.counters["read_peak_mb"] = read_mb;
    state.counters["job_of_read"] = held / read;
    state.SetLabel("fresh processes: peaks above each program's floor");
    std::printf("%.1f MB of HPGL: peak of the whole job without the send %.1f MB (floor %.1f MB), of the read alone "
                "%.1f MB (floor %.1f MB); above the floors the job holds %.1f MB = %.2f MB a MB of HPGL = %.2f x "
                "the read's %.1f MB (bound 1.5 x)\n",
                mb, job_mb, job_floor, read_mb, read_floor, held, held / mb, held / read, read);
    print_bound("hpgl_job_peak_of_read", held / read, 1.5);
}

}  // namespace

BENCHMARK(BM_JobMemoryBesideRead)
    ->Apply([](benchmark::internal::Benchmark* b) {
        b->Arg(25 << 19);
        if (!bench_short()) b->Arg(50 << 20);  // the short mode's one size is the same for both
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_HostileGrowth)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_WholeJobBesideRead)
    ->Args({0, 25 << 19})
    ->Args({0, 50 << 20})
    ->Args({1, 1000})
    ->Args({1, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_WholeJob)->Unit(benchmark::kMillisecond)->Iterations(bench_size(2, 1))->UseRealTime();
BENCHMARK(BM_AfterOpenSteps)
    ->Args({0, 25 << 19})
    ->Args({0, 50 << 20})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
