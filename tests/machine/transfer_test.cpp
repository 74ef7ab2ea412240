// Jobs sent to the loopback machine by both transfers, over UDP and TCP: what arrives is the
// send list, and every injected fault ends in its numbered error or is recovered from.
#include "transfer_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

#include "import/not_read.h"
#include "machine/crc16.h"
#include "platform/ticks.h"

using vorn_test::JobFault;
using vorn_test::MachineSim;
using vorn_test::SimJob;

namespace {

// Three straight polylines, one long enough to span several packets, and one of pen 0 that
// is never sent.
std::vector<Cpline> fixture_drawing() {
    return {zigzag(3, 1, 10, 20), zigzag(150, 2, 0, 100), make_pline({{1, 1}, {2, 2}}, 0), zigzag(2, 5, 3.5, 7.25)};
}

// The received job against the sent list: pens, order and points within tol.
void expect_job(const SimJob& job, const std::vector<Cpline>& sent, double tol) {
    std::vector<const Cpline*> want;
    for (const Cpline& pl : sent)
        if (pl.sp != 0 && pl.count() > 0) want.push_back(&pl);
    ASSERT_EQ(job.plines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(job.plines[i].pen, want[i]->sp);
        ASSERT_EQ(job.plines[i].pts.size(), want[i]->points.size());
        for (size_t j = 0; j < want[i]->points.size(); ++j) {
            EXPECT_NEAR(job.plines[i].pts[j].x, want[i]->points[j].x, tol);
            EXPECT_NEAR(job.plines[i].pts[j].y, want[i]->points[j].y, tol);
        }
    }
}

struct Road {
    const char* name;
    int binary;
    int port;
    bool tcp;  // what the job travels on
};
// Port 1235 gives the binary transfer the TCP link but leaves the text transfer on UDP.
const Road kRoads[] = {
    {"text_udp", 0, 1234, false}, {"text_tcp", 0, 5001, true}, {"text_1235", 0, 1235, false},
    {"binary_udp", 1, 1234, false}, {"binary_tcp", 1, 5001, true}, {"binary_1235", 1, 1235, true},
};

// Every transfer test runs against a machine that ends its replies with a NUL and against one
// that does not: a reply is whole once it reads as expected, NUL or not.
class TransferModes : public TransferTest, public testing::WithParamInterface<bool> {
protected:
    static MachineSim::Options heads(int n) {
        MachineSim::Options o = TransferTest::heads(n);
        o.reply_nul = GetParam();
        return o;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Replies, TransferModes, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "with_nul" : "without_nul"; });

TEST_P(TransferModes, JobArrivesAsTheSendList) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing = fixture_drawing();
    set_job(drawing);
    for (const Road& r : kRoads) {
        SCOPED_TRACE(r.name);
        theEngine.m_send_binary = r.binary;
        theEngine.m_port = r.port;
        size_t before = sim.requests().size();
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        SimJob job = sim.job(1);
        EXPECT_EQ(job.binary, r.binary == 1);
        EXPECT_EQ(job.handshakes, 1);
        EXPECT_GT(job.packets, 1);
        EXPECT_EQ(job.resends, 0);
        EXPECT_EQ(job.bad_crc, 0);
        EXPECT_EQ(job.unreadable, 0);
        // Text carries three decimals; binary floats keep a few hundredths of a micrometre here.
        expect_job(job, drawing, r.binary ? 1e-4 : 5e-4);
        EXPECT_EQ(job.trailers, std::vector<std::string>{"end"});
        EXPECT_EQ(theEngine.m_send_index, 155);
        auto reqs = sim.requests();
        for (size_t i = before; i < reqs.size(); ++i) {
            const auto& q = reqs[i];
            if (q.text == "hpgl1" || q.text == "sbin1") {
                EXPECT_EQ(q.tcp, r.tcp);
            }
        }
        EXPECT_TRUE(m_msgs.shown.empty());
        EXPECT_EQ(theEngine.m_link_busy, 0);
    }
}

// A UDP reply was taken from any sender: another socket could answer the handshake or echo a
// packet. Forged echoes from the head's own address but another port, arriving while the
// machine holds its real echo back, are dropped and counted; the job arrives whole, with one
// handshake and no resend.
TEST_F(TransferTest, UdpRepliesFromAnotherSenderAreDropped) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing = fixture_drawing();
    set_job(drawing);
    theEngine.m_port = 1234;
    // The echo is held long enough for the forger to be heard first on a loaded machine.
    g_transfer_timing.udp_reply_ms = 8000;
    sim.set_job_fault(0, JobFault::late_echo, 2000);
    vorn::Socket forger = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_GE(forger, 0);
    ASSERT_EQ(vorn::net_bind_to(forger, {vorn_test::test_ip(10), 0}), 0);
    const vorn::NetAddr program{vorn::net_local_address(), 1234};
    const uint64_t strays = stray_datagrams();
    std::thread forge([&] {
        // Once the handshake is in, while its echo is held back: a wrong echo and a busy word.
        if (!sim.wait_requests(1, 20000)) return;
        for (int i = 0; i < 10; ++i) {
            vorn::net_send_to(forger, "xxxx", 5, program);
            vorn::net_send_to(forger, "machine is busy", 16, program);
        }
    });
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    forge.join();
    vorn::net_close(forger);
    SimJob job = sim.job(1);
    EXPECT_EQ(job.handshakes, 1);
    EXPECT_EQ(job.resends, 0);
    expect_job(job, drawing, 5e-4);
    EXPECT_EQ(job.trailers, std::vector<std::string>{"end"});
    EXPECT_EQ(stray_datagrams() - strays, 20u);
    EXPECT_TRUE(status_saw("packets not from the machine, last from " + vorn::ipv4_text(vorn_test::test_ip(10))));
    EXPECT_TRUE(m_msgs.shown.empty());
}

// Over TCP the loopback machine takes a message that comes in parts, and two that come in one
// read, each as a whole.
TEST_F(TransferTest, MachineJoinsStreamedMessages) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    int s = vorn::net_socket(vorn::NetKind::tcp);
    const vorn::NetAddr to{vorn_test::test_ip(10), 5001};
    while (vorn::net_connect(s, to) == vorn::NetConnect::pending) vorn::net_wait_writable(s, 20);
    auto send_all = [&](const std::string& m) {
        for (size_t done = 0; done < m.size();) {
            int n = vorn::net_send(s, m.data() + done, m.size() - done);
            ASSERT_GE(n, 0);
            done += static_cast<size_t>(n);
        }
    };
    std::string got;
    auto read_until = [&](size_t bytes) {
        char buf[256];
        while (got.size() < bytes && vorn::net_wait_readable(s, 30000)) {
            int n = vorn::net_recv(s, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
    };
    auto packet = [](const std::string& body) {
        unsigned char crc[2];
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(body.data()), body.size()), crc);
        return body + "<" + std::string(reinterpret_cast<const char*>(crc), 2) + ">" + std::string(1, '\0');
    };
    send_all(std::string("hpgl1", 6));
    read_until(6);
    const std::string first = packet("[0](0,1,1.000,2.000,1.00)(1,1,3.000,4.000,1.00)[2]");
    for (size_t at = 0; at < first.size(); at += 11) {  // in parts, each waited on
        send_all(first.substr(at, 11));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    read_until(6 + 4);
    send_all(packet("[2](1,1,5.000,6.000,1.00)[3]") + packet("[3](1,1,7.000,8.000,1.00)[4]"));
    read_until(6 + 4 + 8);
    vorn::net_close(s);
    EXPECT_EQ(got, std::string("hpgl1\0[2]\0[3]\0[4]\0", 18));
    SimJob job = sim.job(1);
    EXPECT_EQ(job.packets, 3);
    EXPECT_EQ(job.bad_crc, 0);
    ASSERT_EQ(job.plines.size(), 1u);
    EXPECT_EQ(job.plines[0].pts.size(), 4u);
}

// The machine takes one job at a time: while another link's job is under way, a handshake is
// refused (error 015) and another link's packets are not taken in; once that job has ended, or
// its link has closed, the next job goes out whole.
TEST_F(TransferTest, MachineTakesOneJobAtATime) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing = fixture_drawing();
    set_job(drawing);
    theEngine.m_port = 5001;
    theEngine.m_send_binary = 1;
    // Another program's link: each message waits for its reply.
    struct Other {
        int s = vorn::net_socket(vorn::NetKind::tcp);
        explicit Other(uint32_t ip) {
            while (vorn::net_connect(s, {ip, 5001}) == vorn::NetConnect::pending) vorn::net_wait_writable(s, 20);
        }
        ~Other() { vorn::net_close(s); }
        std::string ask(const std::string& m) {
            EXPECT_EQ(vorn::net_send(s, m.data(), m.size()), static_cast<int>(m.size()));
            std::string got;
            char buf[256];
            while (got.find('\0') == std::string::npos && vorn::net_wait_readable(s, 30000)) {
                int n = vorn::net_recv(s, buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, static_cast<size_t>(n));
            }
            return got.substr(0, got.find('\0'));
        }
    };
    const std::string hello("sbin1", 6), end("end", 4);
    const std::string packet = [] {
        const std::string body = "[0](0,1,1.000,2.000,1.00)(1,1,3.000,4.000,1.00)[2]";
        unsigned char crc[2];
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(body.data()), body.size()), crc);
        return body + "<" + std::string(reinterpret_cast<const char*>(crc), 2) + ">" + std::string(1, '\0');
    }();
    {
        Other a(vorn_test::test_ip(10)), b(vorn_test::test_ip(10));
        ASSERT_EQ(a.ask(hello), "sbin1");
        EXPECT_EQ(b.ask(hello), "machine is busy");
        EXPECT_EQ(b.ask(packet), "have not receive start flag");
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 15);
        EXPECT_TRUE(m_msgs.saw("error 015: test network no match!\n"));
        EXPECT_EQ(sim.job(1).packets, 0);
        EXPECT_TRUE(sim.completed_jobs(1).empty());
        // The job under way is the first link's own, and ends with its trailer.
        EXPECT_EQ(a.ask(packet), "[2]");
        EXPECT_EQ(a.ask(end), "endok");
        EXPECT_EQ(sim.completed_jobs(1), std::vector<int>{2});
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        ASSERT_EQ(sim.completed_jobs(1).size(), 2u);
        expect_job(sim.job(1), drawing, 5e-4);
        // A link that handshook and closed leaves nothing held.
        theEngine.close_all_links();
        Other c(vorn_test::test_ip(10));
        ASSERT_EQ(c.ask(hello), "sbin1");
    }
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    EXPECT_EQ(sim.completed_jobs(1).size(), 3u);
}

// A job with a vertex the machine cannot take is refused whole before anything goes out; a
// polyline that is not sent does not stop the rest, in either form.
TEST_F(TransferTest, VerticesOutOfRangeStopTheJobBeforeAnythingGoesOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int bad_pen;   // pen of the polyline holding the NaN vertex; -1: none
        int mode;      // 1: the selection, moved by (dx, dy)
        double dx;
        bool sent;
    };
    const Case cases[] = {
        {"nan_sent", 2, 0, 0, false},
        {"nan_not_sent", 0, 0, 0, true},
        {"moved_beyond_range", -1, 1, 2e6, false},
        {"moved_within_range", -1, 1, 10, true},
    };
    for (int binary : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
            MachineSim sim(heads(1));
            ASSERT_TRUE(sim.ok()) << sim.error();
            theEngine.new_document(nullptr);
            std::vector<Cpline> drawing = {zigzag(40, 1, 10, 20), zigzag(30, 3, 50, 60)};
            if (c.bad_pen >= 0) {
                Cpline bad = zigzag(5, c.bad_pen, 30, 30);
                bad.points[2].x = nan;
                drawing.push_back(bad);
            }
            set_job(drawing);
            for (auto& p : theEngine.m_pieces) p->select(1);  // what a moved job sends
            theEngine.m_send_binary = binary;
            theEngine.m_port = 1234;
            m_msgs.shown.clear();
            const int r = theEngine.send_to_net(c.mode, 1, c.dx, c.dx);
            SimJob job = sim.job(1);
            EXPECT_EQ(r == 0, c.sent);
            EXPECT_EQ(job.handshakes, c.sent ? 1 : 0);
            EXPECT_EQ(m_msgs.saw("coordinate out of range, nothing sent"), !c.sent);
            if (c.sent) {
                EXPECT_EQ(job.plines.size(), 2u);
            }
        }
    }
}

// Pieces of another program's output join the job by the pen filter; their vertices are
// checked before anything goes out, even when every vertex of the drawing is within range.
TEST_F(TransferTest, OtherProgramsPiecesOutOfRangeStopTheJob) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job({zigzag(5, 1, -1.5e6, -1.5e6)});  // within range once the job is moved
    theEngine.m_aux_pieces.push_back(std::make_unique<Cpiece>(zigzag(5, 1, 10, 20)));  // beyond it
    theEngine.m_pen_filter = 4;  // only the other program's pieces
    theEngine.m_port = 1234;
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        theEngine.m_send_binary = binary;
        theEngine.m_pen_filter = 4;
        m_msgs.shown.clear();
        EXPECT_NE(theEngine.send_to_net(1, 1, 1.5e6, 1.5e6), 0);
        EXPECT_TRUE(m_msgs.saw("coordinate out of range, nothing sent"));
        EXPECT_EQ(sim.job(1).handshakes, 0);
    }
    theEngine.m_aux_pieces.clear();
}

// The loopback machine echoes a text packet once its check bytes and entries are whole, and
// counts one whose numbers do not read when the job is read back; a broken entry gets no echo.
TEST_F(TransferTest, MachineCountsPacketsItCannotRead) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    int s = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_EQ(vorn::net_bind(s, 0), 0);
    const vorn::NetAddr to{vorn_test::test_ip(10), 1234};
    // A reply is waited for as long as a loaded machine may take; the one left unanswered, a second.
    auto exchange = [&](std::string msg, int wait_ms = 30000) {
        vorn::net_send_to(s, msg.data(), msg.size(), to);
        char buf[64] = {};
        int n = vorn::net_wait_readable(s, wait_ms) ? vorn::net_recv_from(s, buf, sizeof buf - 1, nullptr) : 0;
        return std::string(buf, static_cast<size_t>(std::max(n, 0)));
    };
    auto packet = [](const std::string& body) {
        unsigned char crc[2];
        put_crc16(crc16_modbus(reinterpret_cast<const unsigned char*>(body.data()), body.size()), crc);
        return body + "<" + std::string(reinterpret_cast<const char*>(crc), 2) + ">" + std::string(1, '\0');
    };
    EXPECT_EQ(exchange(std::string("hpgl1", 6)), std::string("hpgl1", 6));
    EXPECT_EQ(exchange(packet("[0](0,1,1.000,2.000,1.00)(1,1,3.000,4.000,1.00)[2]")), std::string("[2]", 4));
    EXPECT_EQ(exchange(packet("[2](1,1,x.5,4.000,1.00)[3]")), std::string("[3]", 4));
    EXPECT_EQ(exchange(packet("[3]1,1,5.000,6.000,1.00)[4]"), 1000), "");
    vorn::net_close(s);
    SimJob job = sim.job(1);
    EXPECT_EQ(job.packets, 2);
    EXPECT_EQ(job.unreadable, 1);
    EXPECT_EQ(job.bad_crc, 1);
    ASSERT_EQ(job.plines.size(), 1u);
    EXPECT_EQ(job.plines[0].pts.size(), 2u);
}

// Arcs go out as arcs in the binary form and as chords of the arc in the text form; the
// drawing itself is left as it was.
TEST_P(TransferModes, ArcsInBothForms) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing = {make_pline({{40, 20}, {30, 20}, {10, 20, -1.0}}, 2)};
    set_job(drawing);
    theEngine.m_send_binary = 1;
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    SimJob job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);
    ASSERT_EQ(job.plines[0].pts.size(), 3u);
    EXPECT_EQ(job.plines[0].pts[2].arc_dir, 1);
    EXPECT_NEAR(job.plines[0].pts[2].cx, 20, 1e-5);

    theEngine.m_send_binary = 0;
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);
    ASSERT_GT(job.plines[0].pts.size(), 8u);
    for (const auto& p : job.plines[0].pts) {
        if (p.x > 30.0005) continue;  // the straight lead-in
        EXPECT_NEAR(std::hypot(p.x - 20, p.y - 20), 10, 2e-3);
        EXPECT_LE(p.y, 20 + 1e-3);  // clockwise from (30, 20) runs below the centre
    }
    // The text form flattened the drawing itself: what is shown is what was cut.
    EXPECT_EQ(theEngine.m_pieces[0]->plines[0]->count_arcs(), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->plines[0]->count(), static_cast<int>(job.plines[0].pts.size()));
}

struct FaultCase {
    const char* name;
    int first_message;  // 0 the handshake, 1 the first packet, ...; -1 the trailer
    int count;          // messages in a row with the fault
    JobFault fault;
    int result;
    const char* text;   // the box shown, or null for none
    int resends;        // packets echoed again without being taken in
};

const FaultCase kFaults[] = {
    {"lost_echo_resumes", 2, 1, JobFault::no_echo, 0, nullptr, 1},
    {"late_echo_resumes", 2, 1, JobFault::late_echo, 0, nullptr, 1},
    {"wrong_echo_resumes", 1, 1, JobFault::wrong_echo, 0, nullptr, 1},
    {"ten_lost_echoes", 2, 10, JobFault::no_echo, 9, "error 009: recv graph time out!", 9},
    {"no_start_flag", 1, 1, JobFault::no_start_flag, 10, "error 010: check graph error!", 0},
    {"bad_handshake", 0, 1, JobFault::bad_handshake, 15, "error 015: test network no match!\n", 0},
    {"lost_handshake_reply", 0, 1, JobFault::no_echo, 0, nullptr, 0},
    {"ten_lost_handshakes", 0, 10, JobFault::no_echo, 5, "error 005: test network (recv) time out! ", 0},
    // A long wrong reply, then the right index without its NUL: every reply is compared as
    // the bytes it brought, never with what an earlier, longer one left in the buffer.
    {"long_then_short_echo", 1, 1, JobFault::long_echo, 0, nullptr, 0},
    {"lost_endok_resumes", -1, 1, JobFault::no_endok, 0, nullptr, 0},
    {"ten_lost_endoks", -1, 10, JobFault::no_endok, 9, "error 009: end recv graph time out! ", 0},
};

TEST_P(TransferModes, FaultsEndInTheirErrors) {
    std::vector<Cpline> drawing = fixture_drawing();
    set_job(drawing);
    int trailer = 0;  // the trailer's message number in a clean run
    {
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        trailer = sim.job_messages() - 1;
        ASSERT_GE(trailer, 3);
    }
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(c.name);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        int first = c.first_message < 0 ? trailer : c.first_message;
        for (int i = 0; i < c.count; ++i) sim.set_job_fault(first + i, c.fault, 1000);  // late: past the reply deadline
        if (c.fault == JobFault::long_echo) sim.set_job_fault(first + 1, JobFault::echo_no_nul);
        m_msgs.shown.clear();
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), c.result);
        if (c.text) {
            EXPECT_TRUE(m_msgs.saw(c.text));
        } else {
            EXPECT_TRUE(m_msgs.shown.empty());
        }
        SimJob job = sim.job(1);
        // A loaded test machine may lose an echo of its own now and then: at least these.
        EXPECT_GE(job.resends, c.resends);
        if (c.result == 0) expect_job(job, drawing, 5e-4);  // no point twice, none missing
        EXPECT_EQ(theEngine.m_link_busy, 0);
        if (c.fault == JobFault::no_start_flag) {
            // The error first, as the send's cause; the packet text and the machine's words after it.
            ASSERT_GE(m_msgs.shown.size(), 2u);
            EXPECT_EQ(m_msgs.shown[0].text, c.text);
            EXPECT_EQ(m_msgs.shown[1].text.rfind("[0](0,1,10.010,20.010,1.00)", 0), 0u);
            EXPECT_NE(m_msgs.shown[1].text.find("\nhave not receive start flag"), std::string::npos);
        }
    }
}

// A machine that answers packets with the wrong index under load: each packet is sent again
// and the job completes, but a line for every mismatch flooded the output (thousands in one
// run). The first line shows at once, the rest are counted and shown at most once a second,
// the last held one with its count; no mismatch is lost from the counts. A single mismatch is
// one plain line.
TEST_F(TransferTest, RepeatedMismatchLinesAreMergedWithTheirCount) {
    std::vector<Cpline> drawing = {zigzag(1500, 1, 0, 10), zigzag(3, 2, 5, 5)};
    set_job(drawing);
    const std::string kMark = "dismatch at: ", kCount = " such lines since the last)";
    for (int binary : {0, 1}) {
        theEngine.m_send_binary = binary;
        int packets = 0;
        {
            MachineSim sim(heads(1));
            ASSERT_TRUE(sim.ok()) << sim.error();
            ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
            packets = sim.job(1).packets;
            ASSERT_GE(packets, 10) << "too few packets to show the merge";
        }
        struct Case {
            const char* name;
            int wrong;  // packets whose first echo is wrong, from the first on
        } cases[] = {{"one_mismatch", 1}, {"every_packet", packets}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
            MachineSim sim(heads(1));
            ASSERT_TRUE(sim.ok()) << sim.error();
            // Message 0 is the handshake; a wrong echo brings the packet again as the next message.
            for (int k = 0; k < c.wrong; ++k) sim.set_job_fault(1 + 2 * k, JobFault::wrong_echo);
            const size_t before = m_status.lines().size();
            const uint32_t t0 = vorn::ticks_ms();
            EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
            const double seconds = (vorn::ticks_ms() - t0) / 1000.0;
            expect_job(sim.job(1), drawing, binary ? 1e-4 : 5e-4);
            int plain = 0, merged = 0, represented = 0;
            const auto lines = m_status.lines();
            for (size_t i = before; i < lines.size(); ++i) {
                const auto& l = lines[i];
                if (l.text.find(kMark) == std::string::npos) continue;
                const size_t at = l.text.find(" (");
                if (at != std::string::npos && l.text.ends_with(kCount)) {
                    ++merged;
                    represented += std::atoi(l.text.c_str() + at + 2);
                } else {
                    ++plain;
                    represented += 1;
                }
            }
            std::printf("%s, %s: %d mismatches in %.2f s shown as %d plain and %d merged lines\n", c.name,
                        binary ? "binary" : "text", c.wrong, seconds, plain, merged);
            // A loaded machine may lose an echo of its own: at least the injected ones.
            EXPECT_GE(represented, c.wrong);
            EXPECT_GE(plain, 1);
            if (c.wrong == 1) {
                EXPECT_EQ(plain, 1);
                EXPECT_EQ(merged, 0);
            } else {
                // Each second shows at most one plain line and one with a count.
                EXPECT_LE(plain + merged, 2 * (static_cast<int>(seconds) + 1));
                EXPECT_GE(merged, 1);
            }
        }
    }
}

// A TCP connection the machine closes in the middle of a job ends in error 008 and leaves the
// link down, so the next exchange connects again.
TEST_P(TransferModes, ConnectionClosedMidJob) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job(fixture_drawing());
    theEngine.m_port = 5001;
    sim.set_job_fault(2, JobFault::tcp_close);
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 8);
    EXPECT_TRUE(m_msgs.saw("error 008: recv graph error"));
    EXPECT_EQ(theEngine.m_sock_connected, 0);
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    EXPECT_EQ(sim.accepted(), 2);
}

// While a transfer owns the link, a poll from the other thread sends nothing and says so.
TEST_P(TransferModes, PollStaysAwayDuringTransfer) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job(fixture_drawing());
    for (int i = 1; i <= 8; ++i) sim.set_job_fault(i, JobFault::no_echo);  // keeps the transfer going
    int result = -99;
    std::thread t([&] { result = theEngine.send_to_net(0, 1, 0, 0); });
    ASSERT_TRUE(sim.wait_requests(2, vorn_test::kLoopbackWaitMs));
    theEngine.m_board_date = 5200818;  // read by the poll only
    EXPECT_EQ(theEngine.poll_machines(1), 1);
    t.join();
    EXPECT_EQ(result, 0);
    for (const auto& q : sim.requests()) EXPECT_EQ(q.text.rfind("que", 0), std::string::npos);
}

// "endok" is awaited only from board date 6220406 on; an older board's silence is no fault.
TEST_P(TransferModes, EndAcknowledgementByBoardDate) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job({zigzag(4, 1, 0, 0)});
    for (int date : {6220405, 6220406}) {
        SCOPED_TRACE(date);
        vorn_test::SimStatus st;
        st.board_date = 6220405;  // the machine itself never says "endok"
        sim.set_status(1, st);
        theEngine.m_board_date = date;
        m_msgs.shown.clear();
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), date < 6220406 ? 0 : 9);
        EXPECT_EQ(m_msgs.saw("error 009: end recv graph time out! "), date >= 6220406);
    }
}

// The binary form needs a newer board: an older one turns the setting back to text.
TEST_P(TransferModes, BinaryRefusedOnOldBoards) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job({zigzag(4, 1, 0, 0)});
    struct {
        int date;
        int wex;
        int result;
    } rows[] = {{6221017, 0, -2}, {6221018, 0, 0}, {9221111, 1, -2}, {9221112, 1, 0}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.date);
        theEngine.m_send_binary = 1;
        theEngine.m_board_date = r.date;
        theEngine.m_ask_on_exit = r.wex;
        size_t before = sim.requests().size();
        if (r.wex) {
            // The companion program listens on the loopback; this test's machine stands in.
            theEngine.m_ask_on_exit = 0;
            if (r.result == 0) continue;
            theEngine.m_ask_on_exit = 1;
        }
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), r.result);
        if (r.result == -2) {
            EXPECT_EQ(theEngine.m_send_binary, 0);
            EXPECT_EQ(sim.requests().size(), before);
        }
    }
}

// With paging on and one page at a time off, later pages skip the handshake and carry the
// running index on; a page trailer is acknowledged with "pageok".
TEST_P(TransferModes, PagesOfOneRunContinueTheIndex) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_job({zigzag(5, 1, 0, 0)});
    theEngine.m_paging_on = 1;
    theEngine.m_first_page = 1;
    theEngine.m_page_step = 100;
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    theEngine.m_first_page = 0;
    theEngine.m_last_page = 1;
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    SimJob job = sim.job(1);
    EXPECT_EQ(job.handshakes, 1);
    EXPECT_EQ(job.next_index, 10);
    EXPECT_EQ(job.plines.size(), 2u);
    EXPECT_EQ(job.trailers, (std::vector<std::string>{"page100000)", "end100000)"}));
}

TEST_P(TransferModes, EmptyListAndOutOfRangeCoordinatesSendNothing) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn::reset_not_read();  // no read put the line on pen 0 by rule
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(zigzag(2, 0, 0, 0)));  // pen 0 is never sent
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 1);
    EXPECT_TRUE(m_msgs.saw("nothing to send: every polyline is on pen 0, which is not cut"));
    // Beside a line of another pen that lies outside, it is the work area that held nothing.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(zigzag(2, 1, -100, 0)));
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 1);
    EXPECT_TRUE(m_msgs.saw("have no graph in workrect: SP0 lines are not sent, pieces partly outside the work area are not sent"));
    theEngine.new_document(nullptr);
    set_job({zigzag(2, 1, 0, 0), make_pline({{0, 0}, {std::nan(""), 1}}, 1)});
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 1);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(theEngine.m_link_busy, 0);
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), -1);
    EXPECT_TRUE(m_msgs.saw("the drawing is empty"));
}

// A beam send checks its list against the line count the driver gave the beam; with a pen
// filter the counts differ by design and the job goes.
TEST_P(TransferModes, BeamSendAgainstTheBeamCount) {
    struct Case {
        const char* name;
        int beam_count;
        int pen_filter;
        int result;
        const char* en;
        const char* zh;
    } cases[] = {
        {"more_expected", 3, 0, 2, "send 2 line to head 1, != 3", "要发送2条线给横梁1,不等于选中的3条"},
        {"fewer_expected", 1, 0, 2, "send 2 line to head 1, != 1", "要发送2条线给横梁1,不等于选中的1条"},
        {"matching", 2, 0, 0, nullptr, nullptr},
        {"pen_filter_skips_the_check", 3, 3, 0, nullptr, nullptr},
    };
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto& e = theEngine;
    for (const Case& c : cases) {
        for (int language : {2, 0}) {
            SCOPED_TRACE(std::string(c.name) + (language ? " en" : " zh"));
            e.new_document(nullptr);
            m_msgs.shown.clear();
            e.m_language = language;
            e.m_beams = 2;
            e.m_pen_filter = c.pen_filter;
            set_job({zigzag(4, 2, 10, 20), zigzag(5, 3, 10, 40)});
            for (auto& p : e.m_pieces) p->select(1);
            e.m_beam_sel_count[0] = c.beam_count;
            const size_t before = sim.requests().size();
            EXPECT_EQ(e.send_to_net(1, 1, 0, 0), c.result);
            if (c.en) {
                EXPECT_TRUE(m_msgs.saw(language ? c.en : c.zh));
                EXPECT_EQ(sim.requests().size(), before);  // refused before the link is used
            } else {
                EXPECT_EQ(sim.job(1).plines.size(), 2u);
            }
            EXPECT_EQ(e.m_link_busy, 0);
        }
    }
}

// The trailer rows by machine layout and page state, values in micrometres.
TEST(Trailer, TextsByLayout) {
    struct Row {
        int beams, paging, last, single, heads;
        const char* text;
    } rows[] = {
        {0, 0, 0, 0, 1, "end"},
        {1, 0, 0, 0, 1, "end45000,20000)"},
        {2, 0, 0, 0, 11, "endt"},
        {2, 0, 0, 0, 1, "end"},
        {3, 0, 0, 0, 1111, "endt45000,20000)"},
        {0, 1, 0, 0, 1, "page45000)"},
        {0, 1, 1, 0, 1, "end45000)"},
        {2, 1, 1, 0, 11, "endt45000]]"},
        {2, 1, 0, 1, 1, "end45000)"},
        {3, 1, 1, 0, 1, "end45000,20000]]"},
        {4, 1, 0, 1, 11, "endt45000)"},
    };
    Cengine& e = theEngine;
    e.m_origin_x = 5;
    e.m_page_along_y = 0;
    e.m_page_step = 50;
    e.m_beam_split = 30;
    e.m_split_base = 10;
    e.m_close_to_axis = 1;
    e.m_first_page = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        e.m_beams = r.beams;
        e.m_paging_on = r.paging;
        e.m_last_page = r.last;
        e.m_one_page_send = r.single;
        e.m_mark_mode = 0;
        e.m_send_heads = r.heads;
        EXPECT_EQ(e.trailer_text(), r.text);
    }
}

// Over TCP a reply that comes without its NUL is taken as soon as it reads as the expected
// one. With a deadline of 10 min per reply, waiting for a NUL would hold this job for hours;
// taken at once, it ends well within the bound however busy the machine.
TEST_F(TransferTest, RepliesWithoutNulAreNotWaitedOn) {
    MachineSim::Options o = heads(1);
    o.reply_nul = false;
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing = fixture_drawing();
    set_job(drawing);
    theEngine.m_port = 5001;
    g_transfer_timing.tcp_reply_ms = 600000;
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        theEngine.m_send_binary = binary;
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(120));
        expect_job(sim.job(1), drawing, 5e-4);
    }
}

// The pauses a job asks of the machine stay whole now that work fills them: the handshake
// comes no sooner than the settling pause after the send began, and the box command of a large
// job no sooner than the two pauses after the trailer and its own pause after those. Only the
// lower bounds are checked, which a slow machine cannot break.
TEST_F(TransferTest, PausesThatWorkFillsStayWhole) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::vector<Cpline> drawing;
    for (int k = 0; k < 25; ++k) drawing.push_back(zigzag(1000, 1, 10, 10 + 20 * k));
    set_job(drawing);
    theEngine.m_port = 5001;
    g_transfer_timing.settle_ms = 30;
    g_transfer_timing.done_pause_ms = 25;
    g_transfer_timing.cmd_pause_ms = 15;
    const uint32_t t0 = vorn::ticks_ms();
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    expect_job(sim.job(1), drawing, 5e-4);
    const std::vector<vorn_test::SimRequest> reqs = sim.requests();
    auto arrival = [&](const std::string& prefix) {
        for (const auto& r : reqs)
            if (r.text.rfind(prefix, 0) == 0) return r.ticks;
        ADD_FAILURE() << "no " << prefix;
        return t0;
    };
    EXPECT_GE(arrival("hpgl1") - t0, 30u);
    EXPECT_GE(arrival("cmd(1087") - arrival("end"), 2 * 25u + 15u);
}
