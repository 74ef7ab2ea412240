// Files written through a temporary file and a rename survive their writer: a child process
// that rewrites the settings and flow files is killed at random moments, and two processes
// rewrite one file at once while it is read; every file seen is one that was written, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "engine_fixture.h"
#include "flows/flow_table.h"
#include "platform/files.h"
#include "settings/settings_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// The temporary files the writers left behind in dir.
std::set<std::string> temporaries(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().filename().string().find(".tmp~") != std::string::npos) out.insert(f.path().filename());
    return out;
}

// Tells the parent, one byte per file written, how far the child has come.
void progress(int fd) {
    char c = 1;
    if (::write(fd, &c, 1) < 0) _exit(3);
}

// Generation g of the settings and the flows: one stored double and one flow row carry it.
void set_flow_generation(flow_table (&flows)[kFlowTables], int g) {
    flows[0].rows = 1;
    flows[0].code[0] = 4001;
    flows[0].checked[0] = 1;
    flows[0].param[0] = g;
}

void set_generation(Cengine& e, int g) {
    e.m_zoom_scale = g;
    set_flow_generation(e.m_flows, g);
}

[[noreturn]] void rewrite_forever(int first, int fd) {
    alarm(20);  // never outlives a parent that failed to kill it
    for (int g = first;; ++g) {
        set_generation(theEngine, g);
        theEngine.save_params(0);
        progress(fd);
        theEngine.save_params(1);
        progress(fd);
        theEngine.write_flow_file("", 0);
        progress(fd);
        theEngine.write_flow_file("", 1);
        progress(fd);
    }
}

// The generation a file holds when it is exactly what the writer wrote for it, else -1.
int settings_generation(const std::string& bytes, const Csettings& base) {
    Csettings s = base;
    vorn::ByteReader r(bytes);
    vorn::read_settings_record(r, s);
    Csettings want = base;
    want.m_zoom_scale = s.m_zoom_scale;
    if (bytes != vorn::write_settings_record(want)) return -1;
    return static_cast<int>(s.m_zoom_scale);
}

int flow_generation(const std::string& bytes, const flow_table (&base)[kFlowTables]) {
    static flow_table got[kFlowTables], want[kFlowTables];
    int version = 0, rows = 0;
    for (int k = 0; k < kFlowTables; ++k) got[k] = want[k] = base[k];
    if (vorn::parse_flow_file(bytes, got, &version, &rows) != vorn::FlowParse::ok) return -1;
    const int g = static_cast<int>(got[0].param[0]);
    set_flow_generation(want, g);
    return bytes == vorn::flow_file_bytes(want) ? g : -1;
}

using CrashSurvival = EngineTest;

TEST_F(CrashSurvival, SettingsAndFlowFilesAreOldOrNewAfterAKill) {
    Cengine& e = theEngine;
    const std::string dir = e.m_exe_dir;
    const Csettings base = e;
    static flow_table flows[kFlowTables];
    for (int k = 0; k < kFlowTables; ++k) flows[k] = e.m_flows[k];

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const char* names[] = {"xparam.dat", "xparam.bak", "oplist.dat", "oplist.bak"};
    std::map<std::string, int> seen;  // the generation each file held after the last kill
    std::map<std::string, std::string> initial;  // generation 0: what the start-up wrote
    for (const char* name : names) {
        if (vorn::read_file(dir + name, &initial[name]) == vorn::ReadResult::ok) seen[name] = 0;
        else initial.erase(name);
    }
    std::set<std::string> left = temporaries(dir);
    int kills = 0, mid_write = 0, next = 1;
    double file_us = 2000;  // how long the writer takes for one file
    // Kills for three seconds, and at least twenty: on a loaded machine one synced write can take
    // a tenth of a second, and a fork tens of milliseconds.
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (kills < 200 && (kills < 20 || Clock::now() < until)) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            rewrite_forever(next, fds[1]);
        }
        close(fds[1]);
        // Let it write a few files (the first time all four), then kill it at a random moment
        // of about the next one; how long a file takes is learnt as the kills go.
        char c;
        const int files = kills == 0 ? 4 : static_cast<int>(rng() % 6);
        const auto t0 = Clock::now();
        int got = 0;
        while (got < files && read(fds[0], &c, 1) == 1) ++got;
        if (got > 0)
            file_us = (file_us + std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / got) / 2;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (1 + static_cast<unsigned>(1.5 * file_us))));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself";
        ++kills;

        std::set<std::string> now = temporaries(dir);
        for (const std::string& t : now)
            if (!left.count(t)) ++mid_write;
        left = now;
        for (const char* name : names) {
            std::string bytes;
            if (vorn::read_file(dir + name, &bytes) == vorn::ReadResult::missing) {
                ASSERT_FALSE(seen.count(name)) << name << " vanished after kill " << kills;
                continue;
            }
            bool settings = name[0] == 'x';
            int g = initial.count(name) && bytes == initial[name] ? 0
                    : settings                                   ? settings_generation(bytes, base)
                                                                 : flow_generation(bytes, flows);
            ASSERT_GE(g, 0) << name << " is not a file the writer wrote, after kill " << kills;
            ASSERT_GE(g, seen.count(name) ? seen[name] : 0) << name << " went back after kill " << kills;
            seen[name] = g;
            next = std::max(next, g + 1);
        }
    }
    EXPECT_GT(mid_write, 0) << "no kill landed while a file was being written";
    EXPECT_EQ(seen.size(), 4u);
    // Each writer took away what the writer before it left of its file: at most one per file
    // stays, and the next start removes those.
    EXPECT_LE(temporaries(dir).size(), 4u) << kills << " kills";
    vorn::remove_stale_temporaries(dir, {}, 3);
    EXPECT_EQ(temporaries(dir).size(), 0u);
    // The program starts from what the kills left.
    EXPECT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.read_flow_file("", 0), 0);
}

// Version g of writer w: a length and bytes of its own, so any mix of two versions shows.
std::string version(char w, int g) {
    std::string s = std::string(1, w) + std::to_string(g) + ":";
    s.resize(4000 + (g % 7) * 500 + (w == 'b' ? 250 : 0), w);
    return s;
}

bool is_version(const std::string& s) {
    size_t colon = s.find(':');
    if (s.size() < 2 || colon == std::string::npos || colon < 2) return false;
    int g = std::atoi(s.substr(1, colon - 1).c_str());
    return s == version(s[0], g);
}

[[noreturn]] void write_versions_forever(const std::string& path, char w) {
    alarm(20);
    for (int g = 0;; ++g) vorn::write_file_atomic(path, version(w, g));
}

// Two instances of the program share its folder and may save the same file at the same time;
// a reader (or a start-up) in between must still find one of them whole.
TEST_F(CrashSurvival, TwoWritersOfOneFileNeverMix) {
    const std::string path = theEngine.m_exe_dir + "shared.dat";
    ASSERT_TRUE(vorn::write_file_atomic(path, version('a', 0)));
    pid_t writers[2];
    for (int k = 0; k < 2; ++k) {
        writers[k] = fork();
        ASSERT_GE(writers[k], 0);
        if (writers[k] == 0) write_versions_forever(path, k ? 'b' : 'a');
    }
    int reads = 0, mixed = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < until) {
        std::string got;
        if (vorn::read_file(path, &got) != vorn::ReadResult::ok || !is_version(got)) ++mixed;
        ++reads;
    }
    for (pid_t w : writers) {
        kill(w, SIGKILL);
        waitpid(w, nullptr, 0);
    }
    std::string got;
    ASSERT_EQ(vorn::read_file(path, &got), vorn::ReadResult::ok);
    EXPECT_TRUE(is_version(got));
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
}

}  // namespace
