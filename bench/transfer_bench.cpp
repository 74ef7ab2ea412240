// A job of 1,000,000 vertices sent to the loopback machine by both transfers, with the
// protocol's real waits. Beside the measured points per second stands the protocol's own
// bound: the fixed sleeps of one job plus one round trip per packet (the handshake, every
// packet and the trailer each wait for their answer), with the round trip measured by a bare
// query and reply to the same machine. The gap between the two is what building, sending and
// checking the packets costs beyond the protocol's waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "loopback.h"
#include "machine/transfer.h"
#include "machine_sim.h"
#include "platform/message.h"
#include "platform/net.h"

namespace {

constexpr int kPlines = 1000;
constexpr int kPointsPerPline = 1000;

struct Bench {
    std::unique_ptr<vorn_test::MachineSim> sim;
    std::vector<std::unique_ptr<Cpiece>> job;

    Bench() {
        vorn::set_message_log_to_stderr(true);
        vorn_test::use_test_local_address();
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        sim = std::make_unique<vorn_test::MachineSim>(o);
        uint32_t ip = o.base_ip;
        for (int k = 0; k < 4; ++k) theEngine.m_machine_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
        theEngine.m_board_date = 6241122;
        theEngine.m_paging_on = 0;
        theEngine.m_language = 2;
        auto piece = std::make_unique<Cpiece>();
        for (int i = 0; i < kPlines; ++i) {
            auto pl = std::make_unique<Cpline>();
            pl->sp = 1 + i % 5;
            for (int j = 0; j < kPointsPerPline; ++j) pl->points.emplace_back(j * 1.7 + 0.123, i * 2.3 + (j % 7) * 0.31);
            piece->plines.push_back(std::move(pl));
        }
        job.push_back(std::move(piece));
    }

    void load(std::vector<std::unique_ptr<Cpiece>>& pieces) {
        theEngine.m_pieces.clear();
        theEngine.m_head_lists[0].clear();
        for (auto& p : pieces) {
            for (auto& pl : p->plines) theEngine.m_head_lists[0].push_back(pl.get());
            theEngine.m_pieces.push_back(std::make_unique<Cpiece>());  // a drawing that is not empty
        }
    }
};

// Mean time of a bare query and its reply to the loopback machine, in ms.
double round_trip_ms(bool tcp) {
    using clock = std::chrono::steady_clock;
    vorn::NetAddr to{vorn_test::test_ip(10), tcp ? 5001 : 1234};
    int s = vorn::net_socket(tcp ? vorn::NetKind::tcp : vorn::NetKind::udp);
    if (tcp) {
        while (vorn::net_connect(s, to) == vorn::NetConnect::pending) vorn::net_wait_writable(s, 20);
    } else {
        vorn::net_bind(s, 0);
    }
    constexpr int kPings = 200;
    auto t0 = clock::now();
    for (int i = 0; i < kPings; ++i) {
        if (tcp) vorn::net_send(s, "pg0", 4);
        else vorn::net_send_to(s, "pg0", 4, to);
        char buf[64];
        for (;;) {
            vorn::net_wait_readable(s, 100);
            int n = tcp ? vorn::net_recv(s, buf, sizeof buf) : vorn::net_recv_from(s, buf, sizeof buf, nullptr);
            if (n != vorn::kNetWouldBlock) break;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count() / kPings;
    vorn::net_close(s);
    return ms;
}

Bench& bench() {
    static Bench b;
    return b;
}

void run(benchmark::State& state, bool binary, int port) {
    Bench& b = bench();
    theEngine.m_send_binary = binary ? 1 : 0;
    theEngine.m_port = port;
    const TransferTiming& t = g_transfer_timing;
    const double sleeps_ms = t.settle_ms + t.trailer_pause_ms + 2 * t.done_pause_ms;
    double rtt_ms = round_trip_ms(binary ? theEngine.link_is_tcp() : port == 5001);

    b.load(b.job);
    int packets = 0;
    for (auto _ : state) {
        if (theEngine.send_to_net(0, 1, 0, 0) != 0) state.SkipWithError("transfer failed");
        packets = b.sim->job(1).packets;
    }
    double points = double(kPlines) * kPointsPerPline;
    state.counters["points_per_s"] = benchmark::Counter(points * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["packets"] = packets;
    state.counters["rtt_us"] = rtt_ms * 1000;
    state.counters["bound_points_per_s"] = points / ((sleeps_ms + (packets + 2) * rtt_ms) / 1000.0);
    theEngine.m_pieces.clear();
    theEngine.m_head_lists[0].clear();
}

void BM_TextUdp(benchmark::State& s) { run(s, false, 1234); }
void BM_TextTcp(benchmark::State& s) { run(s, false, 5001); }
void BM_BinaryUdp(benchmark::State& s) { run(s, true, 1234); }
void BM_BinaryTcp(benchmark::State& s) { run(s, true, 5001); }

}  // namespace

BENCHMARK(BM_TextUdp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TextTcp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_BinaryUdp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_BinaryTcp)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
