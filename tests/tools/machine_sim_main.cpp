// Runs the loopback machine by hand and prints every text vorn sends it:
//   vorn_machine_sim [--ip 127.0.0.1] [--heads 1..4] [--reply QUERY=REPLY]...
// Point vorn's machine address at the same loopback address to watch its commands arrive.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine_sim.h"
#include "platform/ticks.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage() {
    std::fprintf(stderr, "usage: vorn_machine_sim [--ip 127.x.y.z] [--heads 1..4] [--reply QUERY=REPLY]...\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    vorn_test::MachineSim::Options o;
    vorn::parse_ipv4("127.0.0.1", &o.base_ip);
    std::vector<std::pair<std::string, std::string>> replies;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--ip") {
            if (!vorn::parse_ipv4(v, &o.base_ip)) return usage();
        } else if (a == "--heads") {
            o.heads = std::atoi(v.c_str());
            if (o.heads < 1 || o.heads > 4) return usage();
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
    sim.on_request([](const vorn_test::SimRequest& r) {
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
    return 0;
}
