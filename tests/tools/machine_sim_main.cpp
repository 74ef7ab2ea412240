// Runs the loopback machine by hand and prints every text vorn sends it:
//   vorn_machine_sim [--ip 127.0.0.1] [--heads 1..4] [--reply QUERY=REPLY]... [--home DIR]
//                    [--print requests|job]
// --print job prints, when it is stopped, the job each head received (the pen and points of
// every polyline) instead of every text as it arrives.
// --home writes the settings file of the program folder DIR so that vorn started with
// VORN_HOME=DIR reaches this machine: head 1 at --ip over TCP port 5001 (the UDP port 1234 is
// this machine's own) and, with 2 to 4 heads, the beam layout that polls them from the start
// (two beams, or 2 x 2 for four heads). Its other settings are kept.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/ticks.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
    std::fprintf(stderr,
                 "usage: vorn_machine_sim [--ip 127.x.y.z] [--heads 1..4] [--reply QUERY=REPLY]... [--home DIR] "
                 "[--print requests|job]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    vorn_test::MachineSim::Options o;
    vorn::parse_ipv4("127.0.0.1", &o.base_ip);
    std::vector<std::pair<std::string, std::string>> replies;
    std::string home;
    bool print_job = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--ip") {
            if (!vorn::parse_ipv4(v, &o.base_ip)) return usage();
        } else if (a == "--heads") {
            o.heads = std::atoi(v.c_str());
            if (o.heads < 1 || o.heads > 4) return usage();
        } else if (a == "--home") {
            home = v;
        } else if (a == "--print") {
            if (v != "requests" && v != "job") return usage();
            print_job = v == "job";
        } else if (a == "--reply") {
            size_t eq = v.find('=');
            if (eq == std::string::npos) return usage();
            replies.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            return usage();
        }
    }
    vorn_test::MachineSim sim(o);
    if (!sim.ok()) {
        std::fprintf(stderr, "vorn_machine_sim: %s\n", sim.error().c_str());
        return 1;
    }
    for (auto& r : replies) sim.set_reply(r.first, r.second);
    if (!home.empty()) {
        Cengine& e = theEngine;
        e.m_exe_dir = home + (home.back() == '/' ? "" : "/");
        if (!vorn::dir_exists(e.m_exe_dir) && !vorn::make_dir(e.m_exe_dir)) {
            std::fprintf(stderr, "vorn_machine_sim: cannot make %s\n", home.c_str());
            return 1;
        }
        e.load_params(0);  // a missing file leaves the defaults
        for (int k = 0; k < 4; ++k) e.m_machine_ip[k] = static_cast<int>((o.base_ip >> (24 - 8 * k)) & 255);
        e.m_port = 5001;
        if (o.heads >= 2) e.m_beams = o.heads == 4 ? 4 : 2;
        if (e.save_params(0) != 0) {
            std::fprintf(stderr, "vorn_machine_sim: cannot write the settings in %s\n", home.c_str());
            return 1;
        }
        std::printf("settings of %s: head 1 at %s, TCP port 5001\n", home.c_str(), vorn::ipv4_text(o.base_ip).c_str());
    }
    if (!print_job) sim.on_request([](const vorn_test::SimRequest& r) {
        std::printf("%10u head %d %s:%d %zu bytes \"%s\"\n", r.ticks, r.head, r.tcp ? "tcp" : "udp", r.port,
                    r.bytes, r.text.c_str());
        std::fflush(stdout);
    });
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::printf("machine on %s (%d head%s): udp %d, tcp 5001 and 1235; Ctrl+C ends\n",
                vorn::ipv4_text(o.base_ip).c_str(), o.heads, o.heads > 1 ? "s" : "", o.udp_port);
    std::fflush(stdout);
    while (!g_stop) vorn::sleep_ms(100);
    if (print_job) {
        for (int head = 1; head <= o.heads; ++head) {
            vorn_test::SimJob job = sim.job(head);
            const size_t whole = sim.completed_jobs(head).size();
            std::printf("head %d completed %zu job%s\n", head, whole, whole == 1 ? "" : "s");
            std::printf("head %d received %zu polyline%s\n", head, job.plines.size(), job.plines.size() == 1 ? "" : "s");
            for (const vorn_test::SimPolyline& pl : job.plines) {
                std::printf("  pen %d:", pl.pen);
                for (const vorn_test::SimPoint& p : pl.pts) std::printf(" (%.2f,%.2f)", p.x, p.y);
                std::printf("\n");
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
