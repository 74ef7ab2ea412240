// A job of 1,000,000 vertices sent to the loopback machine by both transfers, with the
// protocol's real waits. The job is a drawing inside the work area, and the transfer builds
// its send list as the send command does. Beside the measured points per second stands the
// protocol's own bound: the fixed sleeps of one job plus one round trip per packet (the
// handshake, every packet and the trailer each wait for their answer), with the round trip
// measured by a bare query and reply to the same machine. The gap between the two is what
// building, sending and checking the packets costs beyond the protocol's waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "loopback.h"
#include "machine/transfer.h"
#include "machine_sim.h"
#include "platform/message.h"
#include "platform/net.h"

namespace {

const int kPlines = bench_size(1000, 20);
const int kPointsPerPline = bench_size(1000, 100);

struct Bench {
    std::unique_ptr<vorn_test::MachineSim> sim;

    Bench() {
        vorn::set_message_log_to_stderr(true);
        vorn_test::use_test_local_address();
        vorn_test::MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        sim = std::make_unique<vorn_test::MachineSim>(o);
        sim->log_requests(false);  // the machine keeps the job, not a copy of every packet
        uint32_t ip = o.base_ip;
        for (int k = 0; k < 4; ++k) theEngine.m_machine_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
        theEngine.m_board_date = 6241122;
        theEngine.m_board_ip = ip;
        theEngine.m_paging_on = 0;
        theEngine.m_language = 2;
    }

    // The drawing, one piece per polyline, inside the 2400 x 1500 mm work area.
    void load() {
        theEngine.new_document(nullptr);
        for (int i = 0; i < kPlines; ++i) {
            Cpline pl;
            pl.sp = 1 + i % 5;
            for (int j = 0; j < kPointsPerPline; ++j)
                pl.points.emplace_back(5 + j * 1.7 * 1000 / kPointsPerPline + 0.123, 5 + i * 1.3 * 1000 / kPlines + (j % 7) * 0.31);
            Cpiece p(pl);
            theEngine.add_piece(p);
        }
        theEngine.end_edit(1);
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
    const int pings = bench_size(2000, 50);
    auto t0 = clock::now();
    for (int i = 0; i < pings; ++i) {
        if (tcp) vorn::net_send(s, "pg0", 4);
        else vorn::net_send_to(s, "pg0", 4, to);
        char buf[64];
        for (;;) {
            vorn::net_wait_readable(s, 100);
            int n = tcp ? vorn::net_recv(s, buf, sizeof buf) : vorn::net_recv_from(s, buf, sizeof buf, nullptr);
            if (n != vorn::kNetWouldBlock) break;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count() / pings;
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

    b.load();
    int packets = 0;
    double seconds = 0;
    int jobs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int r = theEngine.send_to_net(0, 1, 0, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (r != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
        vorn_test::SimJob job = b.sim->job(1);
        if (static_cast<int>(job.plines.size()) != kPlines) {
            state.SkipWithError("the machine did not take the whole job");
            break;
        }
        packets = job.packets;
        ++jobs;
    }
    const double points = double(kPlines) * kPointsPerPline;
    const double rate = jobs > 0 ? points * jobs / seconds : 0;
    const double bound = points / ((sleeps_ms + (packets + 2) * rtt_ms) / 1000.0);
    state.counters["points_per_s"] = rate;
    state.counters["bound_points_per_s"] = bound;
    state.counters["of_bound_pct"] = 100.0 * rate / bound;
    state.counters["packets"] = packets;
    state.counters["rtt_us"] = rtt_ms * 1000;
    theEngine.new_document(nullptr);
}

void BM_TextUdp(benchmark::State& s) { run(s, false, 1234); }
void BM_TextTcp(benchmark::State& s) { run(s, false, 5001); }
void BM_BinaryUdp(benchmark::State& s) { run(s, true, 1234); }
void BM_BinaryTcp(benchmark::State& s) { run(s, true, 5001); }

const int kIterations = bench_size(2, 1);

}  // namespace

BENCHMARK(BM_TextUdp)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_TextTcp)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_BinaryUdp)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
BENCHMARK(BM_BinaryTcp)->Unit(benchmark::kMillisecond)->Iterations(kIterations)->UseRealTime();
