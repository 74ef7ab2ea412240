// Child processes: a wait ends when the process does, not at the end of its poll; a process
// that outlives its polls is killed and reaped; a process ended at once keeps its output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/heap.h"
#include "platform/process.h"
#include "platform/work.h"
#include "support/file_size_limit.h"

TEST(ProcessTest, WaitEndsWithTheProcess) {
    pid_t pid = vorn::start_process({"/bin/sleep", "0.2"}, "");
    ASSERT_GT(pid, 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(vorn::wait_process(pid, 600000, 1));
    // Far less than the one poll of ten minutes it was given, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(120));
}

TEST(ProcessTest, HungProcessIsKilledAfterItsPolls) {
    pid_t pid = vorn::start_process({"/bin/sleep", "60"}, "");
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(vorn::wait_process(pid, 10, 5));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A stop (a signal, a newer start) does not wait for an external converter to end.
TEST(ProcessTest, StopEndsTheWaitAndTheProcess) {
    pid_t pid = vorn::start_process({"/bin/sleep", "60"}, "");
    ASSERT_GT(pid, 0);
    vorn::request_stop(SIGTERM);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(vorn::wait_process(pid, 50, 100000));  // polls of over an hour in all
    vorn::clear_stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(120));
    EXPECT_EQ(kill(pid, 0), -1);
}

// An unattended run ends without its teardown: what it wrote through the C library's buffers
// (a log line, its standard output) still reaches the files, and its status is the one given.
TEST(ProcessTest, EndingAtOnceKeepsBufferedOutputAndStatus) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn-end-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string log = (dir / "log.txt").string(), out = (dir / "out.txt").string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(90);
        std::FILE* f = std::fopen(log.c_str(), "w");
        if (!f) ::_exit(91);
        std::fputs("sent 3 pieces\n", f);  // left in the buffer: neither flushed nor closed
        std::fputs("job done\n", stdout);
        vorn::end_process_now(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 5);
    auto text = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(text(log), "sent 3 pieces\n");
    EXPECT_EQ(text(out), "job done\n");
    std::filesystem::remove_all(dir);
}

// A child under limits is ended by the system past its file size and processor time, has its
// allocations fail past its address space, and its standard error is kept for the caller; a
// child within them runs as any other.
TEST(ProcessTest, LimitsEndTheChildAndItsErrorIsKept) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn-limits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string script;
        vorn::ProcessLimits limits;
        vorn::ProcessEnd::Kind kind;
        int code;
        const char* err;  // a text its standard error holds
    };
    const Case cases[] = {
        {"file size", "exec head -c 100000000 /dev/zero > big", {0, 1 << 20, 0}, vorn::ProcessEnd::signalled, SIGXFSZ, ""},
        {"processor time", "while :; do :; done", {0, 0, 1}, vorn::ProcessEnd::signalled, SIGXCPU, ""},
        {"address space", "exec python3 -c 'bytearray(1 << 30)'", {256 << 20, 0, 0}, vorn::ProcessEnd::exited, 1, "MemoryError"},
        {"within", "head -c 1000 /dev/zero > small; echo done >&2", {256 << 20, 1 << 20, 10}, vorn::ProcessEnd::exited, 0, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::LimitedProcess p({"/bin/sh", "-c", c.script}, dir.string(), c.limits);
        ASSERT_TRUE(p.started());
        const vorn::ProcessEnd end = p.wait(50, 2400, {});
        EXPECT_EQ(end.kind, c.kind);
        EXPECT_EQ(end.code, c.code);
        EXPECT_NE(end.err.find(c.err), std::string::npos) << end.err;
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "big"), 1u << 20);
    std::filesystem::remove_all(dir);
}

// The limits hold from the program's first instruction, and a program that cannot be run (no
// such file, no such folder to run it in) is not started, as before the limits were set in the
// child.
TEST(ProcessTest, LimitedChildStartsUnderItsLimitsOrNotAtAll) {
    const vorn::ProcessLimits limits{256 << 20, 1 << 20, 10};
    // The shell's own view of its limits, read before it does anything else.
    vorn::LimitedProcess p({"/bin/sh", "-c", "ulimit -f >&2; ulimit -v >&2; ulimit -t >&2; ulimit -c >&2"}, "", limits);
    ASSERT_TRUE(p.started());
    const vorn::ProcessEnd end = p.wait(50, 2400, {});
    EXPECT_EQ(end.kind, vorn::ProcessEnd::exited);
    EXPECT_EQ(end.err, "2048\n262144\n10\n0\n");  // 512-byte blocks, KiB, seconds, no core
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string cwd;
    };
    const Case cases[] = {{"no such program", {"/nonexistent/converter"}, ""},
                          {"no such folder", {"/bin/true"}, "/nonexistent/folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::LimitedProcess q(c.argv, c.cwd, limits);
        EXPECT_FALSE(q.started());
    }
}

// The caller's watch ends a child it finds past a limit of its own, and a stop ends any child
// at once; neither is left running.
TEST(ProcessTest, WatchAndStopEndTheLimitedChild) {
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stop" : "watch");
        vorn::LimitedProcess p({"/bin/sleep", "600"}, "", {});
        ASSERT_TRUE(p.started());
        int looks = 0;
        if (stop) vorn::request_stop(SIGTERM);
        const vorn::ProcessEnd end = p.wait(10, 1000000, [&] { return ++looks == 3; });
        vorn::clear_stop();
        EXPECT_EQ(end.kind, stop ? vorn::ProcessEnd::stopped : vorn::ProcessEnd::over);
        EXPECT_EQ(looks, stop ? 0 : 3);
    }
}

// A limited child's C library is asked for large pages and a heap it keeps, beside the tunables
// the caller set, and a choice the caller made about them stands.
TEST(ProcessTest, LimitedChildIsAskedForLargePagesBesideTheCallersTunables) {
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::string kept = before ? before : "";
    const std::string ours = "glibc.malloc.hugetlb=1:glibc.malloc.mmap_threshold=33554432:"
                             "glibc.malloc.trim_threshold=67108864";
    struct Case {
        const char* set;  // the caller's GLIBC_TUNABLES, null for none
        std::string child;
    };
    const Case cases[] = {
        {nullptr, ours},
        {"", ours},
        {"glibc.malloc.tcache_count=0", "glibc.malloc.tcache_count=0:" + ours},
        {"glibc.malloc.hugetlb=0:glibc.malloc.trim_threshold=0",
         "glibc.malloc.hugetlb=0:glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=33554432"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set ? c.set : "none");
        if (c.set) ::setenv("GLIBC_TUNABLES", c.set, 1);
        else ::unsetenv("GLIBC_TUNABLES");
        vorn::LimitedProcess p({"/bin/sh", "-c", "echo \"[$GLIBC_TUNABLES]\" >&2"}, "", {});
        ASSERT_TRUE(p.started());
        const vorn::ProcessEnd end = p.wait(50, 2400, {});
        EXPECT_EQ(end.err, "[" + c.child + "]\n");
    }
    if (before) ::setenv("GLIBC_TUNABLES", kept.c_str(), 1);
    else ::unsetenv("GLIBC_TUNABLES");
}

// A limited child reads the file it is given on its standard input, with its own variables set
// (one of the caller's replaced), and the lines of its standard output and error that begin as
// asked are counted, however long they are; a file that is no regular one (a FIFO no one
// writes) starts no child at all.
TEST(ProcessTest, LimitedChildReadsItsInputAndItsLinesAreCounted) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn-input-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string input = (dir / "in.txt").string(), fifo = (dir / "fifo").string();
    {
        std::ofstream f(input);
        f << "could not load a\ncould not\nnot could not load b\ncould not load " << std::string(100000, 'c') << "\n";
    }
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("VORN_CHILD_SETUP", "the caller's", 1);
    vorn::ChildSetup setup;
    setup.input = input;
    setup.env = {"VORN_CHILD_SETUP=the child's"};
    setup.output_kept = true;
    setup.counted_line = "could not load ";
    vorn::LimitedProcess p({"/bin/sh", "-c", "cat; echo \"[$VORN_CHILD_SETUP]\" >&2"}, "", {}, setup);
    ::unsetenv("VORN_CHILD_SETUP");
    ASSERT_TRUE(p.started());
    const vorn::ProcessEnd end = p.wait(50, 2400, {});
    EXPECT_EQ(end.kind, vorn::ProcessEnd::exited);
    EXPECT_EQ(end.counted, 2);
    EXPECT_NE(end.err.find("[the child's]\n"), std::string::npos) << end.err.substr(end.err.size() - 100);
    setup.input = fifo;
    vorn::LimitedProcess q({"/bin/cat"}, "", {}, setup);
    EXPECT_FALSE(q.started());
    std::filesystem::remove_all(dir);
}

// A child's limits are never above those this process runs under (a shop's own file size
// limit). Its time without computing ends its wait however many polls were allowed: a child
// that waits (on a FIFO, a device) is ended once that time has passed, one that computes is not
// ended by it, as a loaded machine keeps it waiting for a core.
TEST(ProcessTest, LimitedChildKeepsTheCallersLimitsAndWaitsNoLongerThanItsTime) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn-caller-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        vorn_test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.ok());
        vorn::LimitedProcess p({"/bin/sh", "-c", "exec head -c 100000 /dev/zero > big"}, dir.string(), {0, 1 << 20, 0});
        ASSERT_TRUE(p.started());
        const vorn::ProcessEnd end = p.wait(50, 2400, {});
        EXPECT_EQ(end.kind, vorn::ProcessEnd::signalled);
        EXPECT_EQ(end.code, SIGXFSZ);
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "big"), 4096u);
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        vorn::ProcessLimits limits;
        vorn::ProcessEnd::Kind kind;
    };
    const Case cases[] = {
        {"waits", {"/bin/sleep", "600"}, {0, 0, 0, 300}, vorn::ProcessEnd::timed_out},
        {"computes", {"/bin/sh", "-c", "while :; do :; done"}, {0, 0, 1, 5000}, vorn::ProcessEnd::signalled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::LimitedProcess p(c.argv, "", c.limits);
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.wait(50, 1000000, {}).kind, c.kind);
    }
    std::filesystem::remove_all(dir);
}
