// A job of 1,000,000 vertices sent to the loopback machine by both transfers, with the
// protocol's real waits. The job is a drawing inside the work area, and the transfer builds
// its send list as the send command does.
//
// Beside it stands the protocol's own bound, measured in the same repetition: the fixed sleeps
// the job takes (performed, not just added up) plus one bare round trip for every message the
// job exchanges. The round trips replay the job's own messages, byte for byte (handshake,
// every packet, trailer), over the same kind of socket to a bare peer that does what any
// receiver must: waits for the message, reads all of it and answers with the machine's reply
// of the same length. The gap between the two is what the job costs beyond the protocol's
// waits: the send list, the coordinate check and the job box on the program's side, building
// the packets there and checking them on the machine's. Each repetition measures the bound and
// the transfer back to back; the medians are reported, with the least and greatest share.
//
// Everything runs on one core, the first the benchmark may use. On a virtual machine a
// wake-up sent to another, idle core costs tens of microseconds, and whether the scheduler
// keeps the two ends of an exchange together changes from run to run and even between the
// bound and the job of one repetition: the same exchanges then differ five-fold. On one core
// every wake-up costs the same on both sides, so the gap is the work of the job alone.
// VORN_BENCH_SHORT=1 sends 20 polylines of 100 vertices in one repetition.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "loopback.h"
#include "machine/job_packets.h"
#include "machine/link.h"
#include "machine/transfer.h"
#include "machine_sim.h"
#include "platform/message.h"
#include "platform/net.h"
#include "platform/ticks.h"

namespace {

using clock_type = std::chrono::steady_clock;

const int kPlines = bench_size(1000, 20);
const int kPointsPerPline = bench_size(1000, 100);
const int kRepetitions = bench_size(11, 1);

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The calling thread, and every thread it starts from now on, to the first allowed core.
void pin_to_one_core() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &allowed)) continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(c, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

struct Bench {
    std::unique_ptr<vorn_test::MachineSim> sim;

    Bench() {
        pin_to_one_core();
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

Bench& bench() {
    static Bench b;
    return b;
}

// One message of the job and the machine's answer to it, as they go over the wire.
struct Exchange {
    std::string sent;
    std::string reply;
};

std::string with_nul(std::string s) {
    s.push_back('\0');
    return s;
}

// The messages of the job the engine has just sent: the send list the transfer built, packed
// as the transfer packs it.
std::vector<Exchange> job_exchanges(bool binary, bool tcp) {
    std::vector<Exchange> ex;
    const std::string hello = with_nul(binary ? "sbin1" : "hpgl1");
    ex.push_back({hello, hello});
    PackerOptions po;
    po.binary = binary;
    po.tcp = tcp;
    po.skip_pen = theEngine.m_no_send_sp;
    po.pen_filter = theEngine.m_pen_filter;
    JobPacker pk(theEngine.m_head_lists[static_cast<size_t>(theEngine.transfer_list(1))], po, 0);
    std::string p;
    while (pk.next(&p) == JobPacker::packet) ex.push_back({p, with_nul(pk.closing_text())});
    ex.push_back({with_nul(theEngine.trailer_text()), with_nul("endok")});
    return ex;
}

// The bare receiving end: waits for each message, reads the whole of it and sends the reply.
class BarePeer {
public:
    BarePeer(bool tcp, const std::vector<Exchange>& ex) : m_tcp(tcp), m_ex(ex) {
        m_listen = vorn::net_socket(tcp ? vorn::NetKind::tcp : vorn::NetKind::udp);
        vorn::net_bind_to(m_listen, {vorn_test::test_ip(11), 0});
        if (tcp) vorn::net_listen(m_listen, 1);
        m_addr = vorn::net_local_of(m_listen);
        m_thread = std::thread([this] { run(); });
    }
    ~BarePeer() {
        m_stop.store(true);
        m_thread.join();
        vorn::net_close(m_conn);
        vorn::net_close(m_listen);
    }
    vorn::NetAddr address() const { return m_addr; }

private:
    bool wait(int s) {
        while (!m_stop.load())
            if (vorn::net_wait_readable(s, 20)) return true;
        return false;
    }
    void run() {
        char buf[2048];
        if (!m_tcp) {
            for (size_t i = 0; wait(m_listen); i = (i + 1) % m_ex.size()) {
                vorn::NetAddr from;
                if (vorn::net_recv_from(m_listen, buf, sizeof buf, &from) < 0) continue;
                const std::string& r = m_ex[i].reply;
                vorn::net_send_to(m_listen, r.data(), r.size(), from);
            }
            return;
        }
        if (!wait(m_listen) || (m_conn = vorn::net_accept(m_listen, nullptr)) < 0) return;
        for (size_t i = 0;; i = (i + 1) % m_ex.size()) {
            for (size_t got = 0, need = m_ex[i].sent.size(); got < need;) {
                if (!wait(m_conn)) return;
                int n = vorn::net_recv(m_conn, buf, std::min(sizeof buf, need - got));
                if (n == 0 || n == vorn::kNetError) return;
                if (n > 0) got += static_cast<size_t>(n);
            }
            const std::string& r = m_ex[i].reply;
            vorn::net_send(m_conn, r.data(), r.size());
        }
    }
    bool m_tcp;
    const std::vector<Exchange>& m_ex;
    int m_listen = -1, m_conn = -1;
    vorn::NetAddr m_addr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The sender's side of the bound: every message sent whole, then its reply awaited and read
// whole. Seconds for the job's exchanges, or a negative number when a reply did not come.
double replay(int s, bool tcp, vorn::NetAddr to, const std::vector<Exchange>& ex) {
    char buf[2048];
    auto t0 = clock_type::now();
    for (const Exchange& e : ex) {
        for (size_t done = 0; done < e.sent.size();) {
            int n = tcp ? vorn::net_send(s, e.sent.data() + done, e.sent.size() - done)
                        : vorn::net_send_to(s, e.sent.data(), e.sent.size(), to);
            if (n == vorn::kNetError) return -1;
            if (n > 0) done = tcp ? done + static_cast<size_t>(n) : e.sent.size();
            else vorn::net_wait_writable(s, 20);
        }
        for (size_t got = 0; got < e.reply.size();) {
            if (!vorn::net_wait_readable(s, 1000)) return -1;
            int n = tcp ? vorn::net_recv(s, buf, sizeof buf) : vorn::net_recv_from(s, buf, sizeof buf, nullptr);
            if (n == 0 || n == vorn::kNetError) return -1;
            if (n > 0) got += static_cast<size_t>(n);
        }
    }
    return seconds_since(t0);
}

// The sleeps one job takes: before the socket opens, before the trailer, twice after it, and
// around the job box command when the transfer sent one.
std::vector<int> job_sleeps(bool box_sent) {
    const TransferTiming& t = g_transfer_timing;
    std::vector<int> v = {t.settle_ms, t.trailer_pause_ms, t.done_pause_ms, t.done_pause_ms};
    if (box_sent)
        v.insert(v.end(), {t.cmd_pause_ms, theEngine.link_is_tcp() ? kCommandPauseTcpMs : kCommandPauseUdpMs, t.done_pause_ms});
    return v;
}

int job_boxes_received(vorn_test::MachineSim& sim) {
    int n = 0;
    for (const vorn_test::SimRequest& r : sim.requests()) n += r.text.rfind("cmd(1087,", 0) == 0 ? 1 : 0;
    return n;
}

void run(benchmark::State& state, bool binary, int port) {
    Bench& b = bench();
    theEngine.m_send_binary = binary ? 1 : 0;
    theEngine.m_port = port;
    const bool tcp = binary ? theEngine.link_is_tcp() : port == 5001;
    b.load();

    // A first job builds the send list the bound replays and brings up a TCP link.
    const int boxes = job_boxes_received(*b.sim);
    if (theEngine.send_to_net(0, 1, 0, 0) != 0) {
        state.SkipWithError("transfer failed");
        return;
    }
    const std::vector<int> sleeps = job_sleeps(job_boxes_received(*b.sim) > boxes);
    const std::vector<Exchange> ex = job_exchanges(binary, tcp);
    BarePeer peer(tcp, ex);
    int s = vorn::net_socket(tcp ? vorn::NetKind::tcp : vorn::NetKind::udp);
    if (tcp) {
        while (vorn::net_connect(s, peer.address()) == vorn::NetConnect::pending) vorn::net_wait_writable(s, 20);
    } else {
        vorn::net_bind(s, 0);
    }

    const double points = double(kPlines) * kPointsPerPline;
    std::vector<double> rates, bounds, shares;
    int packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t0 = clock_type::now();
        for (int ms : sleeps) vorn::sleep_ms(ms);
        double bound_s = seconds_since(t0);
        double wire_s = replay(s, tcp, peer.address(), ex);
        state.ResumeTiming();
        if (wire_s < 0) {
            state.SkipWithError("the bare peer did not answer");
            break;
        }
        bound_s += wire_s;

        t0 = clock_type::now();
        int r = theEngine.send_to_net(0, 1, 0, 0);
        const double job_s = seconds_since(t0);
        if (r != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
        state.PauseTiming();
        vorn_test::SimJob job = b.sim->job(1);
        state.ResumeTiming();
        if (static_cast<int>(job.plines.size()) != kPlines) {
            state.SkipWithError("the machine did not take the whole job");
            break;
        }
        packets = job.packets;
        rates.push_back(points / job_s);
        bounds.push_back(points / bound_s);
        shares.push_back(100.0 * bound_s / job_s);
    }
    vorn::net_close(s);
    state.counters["points_per_s"] = median(rates);
    state.counters["bound_points_per_s"] = median(bounds);
    state.counters["of_bound_pct"] = median(shares);
    state.counters["of_bound_min_pct"] = shares.empty() ? 0 : *std::min_element(shares.begin(), shares.end());
    state.counters["of_bound_max_pct"] = shares.empty() ? 0 : *std::max_element(shares.begin(), shares.end());
    state.counters["packets"] = packets;
    state.counters["exchanges"] = static_cast<double>(ex.size());
    theEngine.new_document(nullptr);
}

void BM_TextUdp(benchmark::State& s) { run(s, false, 1234); }
void BM_TextTcp(benchmark::State& s) { run(s, false, 5001); }
void BM_BinaryUdp(benchmark::State& s) { run(s, true, 1234); }
void BM_BinaryTcp(benchmark::State& s) { run(s, true, 5001); }

}  // namespace

BENCHMARK(BM_TextUdp)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();
BENCHMARK(BM_TextTcp)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();
BENCHMARK(BM_BinaryUdp)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();
BENCHMARK(BM_BinaryTcp)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions)->UseRealTime();
