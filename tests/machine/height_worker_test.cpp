// The worker thread polls the loopback machine over the same TCP link while this thread moves
// the table-height map. The transfers used to leave the pollers free, so a poll could come
// between two of their requests on the shared link; they keep them away from start to end.
// Under ThreadSanitizer (the tsan preset) this also shows any cell shared without a lock.
#include <string>

#include "app/worker.h"
#include "commands/vorn_doc.h"
#include "link_fixture.h"
#include "machine/height_map.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

bool is_height_request(const std::string& t) {
    return t == "gpr(0)" || t == "spr(0)" || t == "ghs" || t.rfind("ght(", 0) == 0 || t.rfind("sht(", 0) == 0;
}

}  // namespace

TEST_F(LinkTest, WorkerNeverPollsBetweenHeightRequests) {
    MachineSim::Options o = heads(1);
    o.tcp_ports = {5001, 1235, kHeightPort};
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    poll_head1_over_tcp(sim);
    MachineSim::Height h;
    h.ghs[0] = 1000, h.ghs[1] = 1000, h.ghs[2] = 100, h.ghs[3] = 100, h.ghs[4] = 1;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) h.points[{i, j}] = i * 10 + j;
    sim.set_height(h);
    g_height_timing = HeightTiming{400, 400, 400};

    CvornDoc doc;
    MachinePollThread worker;
    worker.start(theEngine, program_worker_calls());
    auto polls_after = [](size_t n) {
        return [n](const std::vector<SimRequest>& log) {
            size_t polls = 0;
            for (const SimRequest& r : log)
                if (!is_height_request(r.text)) ++polls;
            return polls >= n;
        };
    };
    auto count_polls = [&] {
        size_t n = 0;
        for (const SimRequest& r : sim.requests())
            if (!is_height_request(r.text)) ++n;
        return n;
    };
    ASSERT_TRUE(sim.wait_until(polls_after(1), vorn_test::kLoopbackWaitMs));
    // Transfers go on until the worker has polled several times meanwhile.
    const size_t polls_before = count_polls();
    int rounds = 0;
    while (rounds < 40 && count_polls() < polls_before + 4) {
        SCOPED_TRACE(rounds);
        ASSERT_EQ(doc.UploadHeightMap(), 0);
        ASSERT_EQ(doc.DownloadHeightMap(), 0);
        ++rounds;
    }
    ASSERT_TRUE(sim.wait_until(polls_after(count_polls() + 2), vorn_test::kLoopbackWaitMs));  // polling goes on afterwards
    worker.stop();
    g_height_timing = HeightTiming{};

    // Every transfer's requests follow each other with no poll among them, all on the link
    // the worker polls over.
    const std::vector<SimRequest> log = sim.requests();
    int transfers = 0;
    size_t k = 0;
    while (k < log.size()) {
        if (log[k].text != "gpr(0)" && log[k].text != "spr(0)") {
            ++k;
            continue;
        }
        ++transfers;
        const size_t want = log[k].text == "gpr(0)" ? 2 + 121 : 1 + 121;
        ASSERT_LE(k + want, log.size());
        for (size_t m = k; m < k + want; ++m) {
            EXPECT_TRUE(is_height_request(log[m].text)) << m << ": " << log[m].text;
            EXPECT_EQ(log[m].port, 5001);
        }
        k += want;
    }
    EXPECT_EQ(transfers, 2 * rounds);
    EXPECT_EQ(doc.m_height_rows, 10);
    EXPECT_EQ(theEngine.m_link_busy, 0);
    EXPECT_EQ(sim.height().points, h.points);
    EXPECT_EQ(m_msgs.shown.size(), 2u * rounds) << (m_msgs.shown.empty() ? "" : m_msgs.shown[0].text);
}
