// The table-height map: its check, its ".het" file, the reply values, and its upload and
// download against the loopback machine over UDP and TCP, with the machine's refusals, silences
// and wrong replies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "commands/vorn_doc.h"
#include "link_fixture.h"
#include "machine/height_map.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"

using vorn_test::MachineSim;
using vorn_test::SimFault;
using vorn_test::SimRequest;

namespace {

// Fills the map's points with f(i, j) and leaves the rest of the grid at 0.
template <class F>
void fill_map(CvornDoc& doc, int rows, int cols, F f) {
    // The whole grid is cleared, not just the part about to be written, because later checks
    // compare m_height entire; cells left by a larger earlier map would otherwise count as
    // differences.
    std::fill(doc.m_height.begin(), doc.m_height.end(), 0.0);
    // Sizes are last indices, not counts: a 10 x 10 map has points 0 to 10 on both axes, 11 * 11 =
    // 121 in all. Hence the inclusive loops below, and the 121 in the request counts further down.
    doc.m_height_rows = rows;
    doc.m_height_cols = cols;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) doc.m_height[height_index(i, j)] = f(i, j);
}

// A measured table: 0.01 mm steps within 5 mm, in hundredths as the machine keeps them.
int table_hundredths(int i, int j) { return (i * 9 + j * 4) % 500 - 30; }

}  // namespace

// Fixture for the tests that need the engine. It sets the shared global state, theEngine and
// g_height_timing, before each test, and each test gets its own empty doc.
class HeightMapTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The port chooses the transport in these tests: 1236 goes over UDP, 5001 over TCP. UDP is
        // therefore the default for a test that doesn't set it.
        theEngine.m_port = 1236;
        // Long enough for a loaded machine, short enough for five silent tries.
        g_height_timing = HeightTiming{300, 300, 300};
    }
    void TearDown() override {
        // g_height_timing is global and outlives the fixture, so the shortened waits would carry
        // over into later tests if the default values were not put back.
        g_height_timing = HeightTiming{};
        LinkTest::TearDown();
    }
    std::string dir() const { return theEngine.m_exe_dir; }
    bool saw(const std::string& text) const { return m_msgs.saw(text); }
    // Gives "" when nothing was shown, so a check on the text fails with a readable difference
    // instead of calling back() on an empty vector.
    std::string last_message() const { return m_msgs.shown.empty() ? "" : m_msgs.shown.back().text; }
    // The machine with a TCP listener on the height port besides the link ports.
    static MachineSim::Options height_heads() {
        MachineSim::Options o = heads(1);
        // This assignment replaces the port list that heads(1) set up, so the link ports have to
        // be named again beside the height port.
        o.tcp_ports = {5001, 1235, kHeightPort};
        return o;
    }
    // A 10 x 10 grid at the machine: extents 1000 and 1000, steps 100.
    static MachineSim::Height machine_grid() {
        MachineSim::Height h;
        // The map size follows from extent divided by step: 1000 / 100 = 10 on both axes. The
        // fifth value must be non-zero, as the map_off case below is refused for a 0 there.
        h.ghs[0] = 1000, h.ghs[1] = 1000, h.ghs[2] = 100, h.ghs[3] = 100, h.ghs[4] = 1;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) h.points[{i, j}] = table_hundredths(i, j);
        // The formula would give 3 * 9 + 7 * 4 - 30 = 25 here. 125 makes the point stand out, and
        // its 1.25 mm is exact in binary, so tests can compare it with EXPECT_EQ.
        h.points[{3, 7}] = 125;
        return h;
    }
    CvornDoc doc;
};

TEST(HeightValues, RepliesParsedAfterTheirFirstFourCharacters) {
    struct Case {
        const char* name;
        const char* reply;
        std::vector<int> want;  // the ten values
    };
    // Parsing starts at the fifth character whatever the first four are, so "abcd12;-3 4)" gives
    // 12, -3, 4. A field that is no valid int puts 0 in value 0, not in its own place:
    // "ght(3,7,x)" loses the 3 but keeps the 7. An eleventh number is dropped, and a reply under
    // four characters yields ten zeros.
    const Case cases[] = {
        {"point", "ght(3,7,125)", {3, 7, 125, 0, 0, 0, 0, 0, 0, 0}},
        {"grid", "ghs(1000,800,100,80,1)", {1000, 800, 100, 80, 1, 0, 0, 0, 0, 0}},
        {"negative", "ght(0,1,-45)", {0, 1, -45, 0, 0, 0, 0, 0, 0, 0}},
        {"other_separators", "abcd12;-3 4)", {12, -3, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"ten_at_most", "xxx(1,2,3,4,5,6,7,8,9,10,11)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"not_a_number_clears_value_0", "ght(3,7,x)", {0, 7, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"lone_minus", "ght(3,-)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"beyond_int", "ght(3,99999999999)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"short", "ok", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int v[10];
        std::fill(v, v + 10, 77);  // what an earlier reply left
        parse_height_values(c.reply, v);
        // All ten values are compared, so a 77 still standing in an unused place would show that
        // the parser left stale data behind.
        EXPECT_EQ(std::vector<int>(v, v + 10), c.want);
    }
}

TEST_F(HeightMapTest, ValidationOnWorkedExamples) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int rows, cols;
        double (*height)(int i, int j);
        double poke;  // written to point (2, 3) unless 0
        int want;
        const char* message;  // "" none
        // A size out of range also resets the row count to 0, while a table refused for its
        // heights keeps its size.
        int rows_after;
    };
    // The cases sit on both sides of the limits: 5 rows pass and 4 do not, 999 x 239 passes, while
    // 1000 rows or 240 columns do not. A spread of exactly 0.1 is accepted, a flat table gives 1,
    // and a spread of 10.01 gives 2. NaN compares false with every number, so a plain minimum and
    // maximum could pass over it; it has to end as 2 as well.
    const Case cases[] = {
        {"too_few_rows", 4, 100, [](int i, int) { return i * 0.5; }, 0, 1, "param error!", 0},
        {"spread_exactly_0_1", 5, 5, [](int i, int j) { return i == 5 && j == 5 ? 0.1 : 0.0; }, 0, 0, "", 5},
        {"flat", 5, 5, [](int, int) { return 0.05; }, 0, 1, "height error1! ", 5},
        {"too_uneven", 5, 5, [](int i, int) { return i == 0 ? 10.01 : 0.0; }, 0, 2, "height error2! ", 5},
        {"largest_that_fits", 999, 239, [](int i, int j) { return (i + j) * 0.001; }, 0, 0, "", 999},
        {"grid_edge_refused", 1000, 240, [](int i, int) { return i * 0.001; }, 0, 1, "param error!", 0},
        {"cols_edge_refused", 10, 240, [](int i, int) { return i * 0.1; }, 0, 1, "param error!", 0},
        {"not_a_number", 5, 5, [](int i, int) { return i * 0.5; }, nan, 2, "height error2! ", 5},
        {"infinite", 5, 5, [](int i, int) { return i * 0.5; }, std::numeric_limits<double>::infinity(), 2,
         "height error2! ", 5},
        // Tables wholly below -1 mm are measured like any other.
        {"flat_below_zero", 5, 5, [](int, int) { return -5.0; }, 0, 1, "height error1! ", 5},
        {"uneven_below_zero", 5, 5, [](int i, int) { return -5.0 + i * 0.2; }, 0, 0, "", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_msgs.shown.clear();
        // The cases with 1000 rows or 240 columns lie outside the grid, so filling at their stated
        // size would write past its edges. The fill stops at the last valid index.
        int rows = std::min(c.rows, kHeightGridRows - 1), cols = std::min(c.cols, kHeightGridCols - 1);
        fill_map(doc, rows, cols, c.height);
        // fill_map stored the clamped size; the size under test is put back here, so that
        // ValidateHeightMap sees 1000 x 240 although only 999 x 239 was filled.
        doc.m_height_rows = c.rows;
        doc.m_height_cols = c.cols;
        // NaN != 0 is true, so the NaN case does get written.
        if (c.poke != 0) doc.m_height[height_index(2, 3)] = c.poke;
        EXPECT_EQ(doc.ValidateHeightMap(), c.want);
        if (*c.message) {
            // ASSERT rather than EXPECT, since the next line indexes shown[0] and must not run on
            // an empty list.
            ASSERT_EQ(m_msgs.shown.size(), 1u);
            EXPECT_EQ(m_msgs.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(m_msgs.shown.empty());
        }
        EXPECT_EQ(doc.m_height_rows, c.rows_after);
    }
    // A point outside the map does not count.
    fill_map(doc, 5, 5, [](int i, int) { return i * 0.5; });
    // Row 6 is the first one past a map whose last row is 5. The cell is inside the grid but
    // outside the map, so a scan of the full grid would trip over it.
    doc.m_height[height_index(6, 0)] = nan;
    EXPECT_EQ(doc.ValidateHeightMap(), 0);
    // Chinese texts below language 2, trailing blank kept.
    theEngine.m_language = 1;
    m_msgs.shown.clear();
    doc.m_height_rows = 4;
    EXPECT_EQ(doc.ValidateHeightMap(), 1);
    EXPECT_EQ(last_message(), " 参数有错误");
}

TEST_F(HeightMapTest, FileLayoutAndRoundTrip) {
    struct Case {
        int rows, cols;
    };
    // The 10 x 10 case has to stay last: the check after the loop expects its message.
    for (Case c : {Case{5, 5}, Case{999, 239}, Case{10, 10}}) {
        SCOPED_TRACE(c.rows);
        fill_map(doc, c.rows, c.cols, [](int i, int j) { return table_hundredths(i, j) * 0.01; });
        doc.m_height[height_index(3, 7)] = 1.25;
        const std::string path = dir() + "table.het";
        ASSERT_EQ(doc.SaveHeightMap(path), 0);
        std::string bytes;
        ASSERT_EQ(vorn::read_file(path, &bytes), vorn::ReadResult::ok);
        // The file holds the full grid whatever the map's size: 12 bytes of header and 1000 * 240
        // doubles of 8 bytes, 12 + 1,920,000.
        ASSERT_EQ(bytes.size(), 1920012u);
        const int32_t head[3] = {1, c.rows, c.cols};
        EXPECT_EQ(std::memcmp(bytes.data(), head, sizeof head), 0);
        double at37 = 0;
        // Rows are 240 doubles apart even for a 5 x 5 map, so point (3, 7) starts at byte 12 + 727
        // * 8 = 5828. Copying avoids reading a double through a pointer that may be misaligned.
        std::memcpy(&at37, bytes.data() + 12 + (3 * 240 + 7) * 8, 8);
        EXPECT_EQ(at37, 1.25);

        const std::vector<double> saved = doc.m_height;
        // A different map of a different size goes in before loading, so the comparison below
        // can't pass on data that was simply still there.
        fill_map(doc, 6, 6, [](int i, int) { return i * 1.0; });
        m_msgs.shown.clear();
        ASSERT_EQ(doc.LoadHeightMap(path), 0);
        // Exact equality is right here, as the doubles are stored in binary and go through no
        // decimal text.
        EXPECT_EQ(doc.m_height, saved);
        EXPECT_EQ(doc.m_height_rows, c.rows);
        EXPECT_EQ(doc.m_height_cols, c.cols);
        EXPECT_EQ(last_message(), vorn::c_format("read: \n X %d  \n Y %d", c.rows, c.cols));
    }
    EXPECT_EQ(last_message(), "read: \n X 10  \n Y 10");
}

// A file that could not be read used to be checked as if it had been, and a bad file to
// replace the map before its check failed; now only a whole, valid file replaces it.
TEST_F(HeightMapTest, BadFilesLeaveTheMapAlone) {
    fill_map(doc, 10, 10, [](int i, int j) { return table_hundredths(i, j) * 0.01; });
    const std::string good = dir() + "good.het";
    ASSERT_EQ(doc.SaveHeightMap(good), 0);
    std::string bytes;
    ASSERT_EQ(vorn::read_file(good, &bytes), vorn::ReadResult::ok);
    // Each bad file is the good one with a single edit, so only that edit can cause the refusal.
    // The write is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value.
    auto variant = [&](const char* name, auto edit) {
        std::string b = bytes;
        edit(b);
        std::string path = dir() + name;
        EXPECT_TRUE(vorn::write_file_atomic(path, b));
        return path;
    };
    auto set_i32 = [](std::string& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    // The header is three 4-byte integers with the row count second, hence offset 4 for rows_4. A
    // missing file and one of the wrong length get the same message; the other two have the right
    // length and fail in the check of their contents.
    const Case cases[] = {
        {"missing", dir() + "none.het", "open file failed"},
        {"one_byte_short", variant("short.het", [](std::string& b) { b.pop_back(); }), "open file failed"},
        {"rows_4", variant("rows4.het", [&](std::string& b) { set_i32(b, 4, 4); }), "param error!"},
        {"all_equal", variant("flat.het",
                              [](std::string& b) {
                                  vorn::ByteWriter w;
                                  for (size_t k = 0; k < kHeightGridPoints; ++k) w.f64(2.5);
                                  // The replacement is as long as the data it covers, so the file
                                  // keeps its 1,920,012 bytes and gets as far as the height check.
                                  b.replace(12, w.data().size(), w.data());
                              }),
         "height error1! "},
    };
    // This 7 x 6 map differs from the 10 x 10 one in the files, so even a partly applied load
    // would show in the values or the size.
    fill_map(doc, 7, 6, [](int i, int j) { return i * 0.3 + j * 0.1; });
    const std::vector<double> before = doc.m_height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_msgs.shown.clear();
        EXPECT_EQ(doc.LoadHeightMap(c.path), 1);
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text, c.message);
        EXPECT_EQ(doc.m_height, before);
        EXPECT_EQ(doc.m_height_rows, 7);
        EXPECT_EQ(doc.m_height_cols, 6);
    }
    theEngine.m_language = 1;
    EXPECT_EQ(doc.LoadHeightMap(dir() + "none.het"), 1);
    EXPECT_EQ(last_message(), "打开文件失败");
}

// A file that could not be created used to count as saved without a word.
TEST_F(HeightMapTest, SaveRefusalsAndFailures) {
    fill_map(doc, 5, 5, [](int, int) { return 0.05; });  // flat: invalid
    const std::string path = dir() + "flat.het";
    // The map is checked before the file is touched: 1 means an invalid map and leaves no file, 2
    // below means a valid map that could not be written.
    EXPECT_EQ(doc.SaveHeightMap(path), 1);
    EXPECT_EQ(last_message(), "height error1! ");
    EXPECT_FALSE(vorn::file_exists(path));

    fill_map(doc, 5, 5, [](int i, int) { return i * 0.5; });
    const std::string nowhere = dir() + "no/such/folder/t.het";
    EXPECT_EQ(doc.SaveHeightMap(nowhere), 2);
    EXPECT_EQ(last_message(), "save file failed: " + nowhere);
    theEngine.m_language = 0;
    EXPECT_EQ(doc.SaveHeightMap(nowhere), 2);
    EXPECT_EQ(last_message(), "保存文件失败: " + nowhere);
}

// Upload and download of a 10 x 10 map over each transport: UDP from m_port, TCP over the link
// that is up, and TCP to the height port when no link is up.
TEST_F(HeightMapTest, UploadAndDownloadOverEachTransport) {
    enum class Way { udp, tcp_up, tcp_down };
    for (Way way : {Way::udp, Way::tcp_up, Way::tcp_down}) {
        SCOPED_TRACE(static_cast<int>(way));
        // A TCP link from the round before leads to a simulator that was destroyed at the end of
        // that round, so it must go before the next one starts.
        theEngine.close_all_links();
        MachineSim sim(height_heads());
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim.set_height(machine_grid());
        theEngine.m_port = way == Way::udp ? 1236 : 5001;
        // Counts the requests already in the simulator's log before the transfer; the indices
        // below are relative to it.
        size_t first = 0;
        int link = -1;
        if (way == Way::tcp_up) {
            // This command brings the TCP link up on port 5001. It lands in the log too, which is
            // why first becomes 1.
            ASSERT_EQ(theEngine.send_machine_text("cmd(1009)", 0), 0);
            link = theEngine.m_sock;
            first = 1;
        }
        m_msgs.shown.clear();

        // Upload means from the machine into the document, and DownloadHeightMap further down
        // sends the document to the machine.
        ASSERT_EQ(doc.UploadHeightMap(), 0) << last_message();
        EXPECT_EQ(last_message(), "get: \n X 10  \n Y 10");
        EXPECT_EQ(doc.m_height_rows, 10);
        EXPECT_EQ(doc.m_height_cols, 10);
        EXPECT_EQ(doc.m_height[height_index(3, 7)], 1.25);
        EXPECT_DOUBLE_EQ(doc.m_height[height_index(10, 10)], table_hundredths(10, 10) * 0.01);
        std::vector<SimRequest> got = sim.requests();
        // The handshake gpr(0), the grid query ghs, and one ght for each of the 121 points.
        ASSERT_EQ(got.size(), first + 2 + 121);
        EXPECT_EQ(got[first].text, "gpr(0)");
        EXPECT_EQ(got[first].bytes, 7u);
        EXPECT_EQ(got[first + 1].text, "ghs");
        EXPECT_EQ(got[first + 2].text, "ght(0,0)");
        EXPECT_EQ(got[first + 3].text, "ght(0,1)");
        // Points go row by row: two opening requests and the 11 points of row 0 put ght(1,0) at
        // offset 13.
        EXPECT_EQ(got[first + 13].text, "ght(1,0)");
        EXPECT_EQ(got.back().text, "ght(10,10)");
        for (size_t k = first; k < got.size(); ++k) {
            EXPECT_EQ(got[k].tcp, way != Way::udp);
            // Only a link that was already up keeps its own port; UDP and a newly opened TCP link
            // both go to the height port.
            EXPECT_EQ(got[k].port, way == Way::tcp_up ? 5001 : kHeightPort);
            if (way == Way::udp) {
                EXPECT_EQ(got[k].from.port, 1236);
            }
        }
        if (way == Way::tcp_up) {
            EXPECT_EQ(theEngine.m_sock, link);  // used, and kept
        }
        if (way == Way::tcp_down) {
            std::vector<vorn::RecordingStatus::Line> lines = m_status.lines();
            ASSERT_FALSE(lines.empty());
            const std::string want = "get height connect," + vorn::ipv4_text(vorn_test::test_ip(10));
            EXPECT_TRUE(lines.back().text.ends_with(want)) << lines.back().text;
        }
        // A TCP link opened for the transfer stays connected afterwards, while UDP leaves none
        // behind.
        EXPECT_EQ(theEngine.m_sock_connected, way == Way::udp ? 0 : 1);

        MachineSim::Height empty = machine_grid();
        // With the machine's points wiped, the comparison after the download can only hold if all
        // 121 were sent again.
        empty.points.clear();
        sim.set_height(empty);
        ASSERT_EQ(doc.DownloadHeightMap(), 0) << last_message();
        EXPECT_EQ(last_message(), "set: \n X 10  \n Y 10");
        got = sim.requests();
        // The log keeps growing across both transfers. A download adds one handshake and 121
        // points, with no grid query.
        ASSERT_EQ(got.size(), first + 2 + 121 + 1 + 121);
        const size_t down = first + 2 + 121;
        EXPECT_EQ(got[down].text, "spr(0)");
        EXPECT_EQ(got[down + 1].text, "sht(0,0,-30)");
        // Row 3, column 7 is point 3 * 11 + 7 = 40 after the handshake, and its 1.25 mm goes back
        // as 125 hundredths.
        EXPECT_EQ(got[down + 1 + 3 * 11 + 7].text, "sht(3,7,125)");
        EXPECT_EQ(got.back().text, "sht(10,10,100)");
        // The match must be exact, so the way back to hundredths has to round: cutting off the
        // fraction could turn the 0.29 mm at (3, 8) into 28.
        EXPECT_EQ(sim.height().points, machine_grid().points);
        EXPECT_EQ(theEngine.m_link_busy, 0);
        EXPECT_EQ(theEngine.m_sock_connected, way == Way::udp ? 0 : 1);
    }
}

// The handshake refused, answered with another word, or not at all: each with the texts of
// the upload or of the download, the link closed and the map as it was.
TEST_F(HeightMapTest, HandshakeRefusals) {
    const std::string addr = vorn::ipv4_text(vorn_test::test_ip(10));
    struct Case {
        const char* name;
        bool upload;
        bool tcp;
        const char* reply;
        int want;
        std::string message;
        // One request when the machine answers, even with a refusal; five when it stays silent, as
        // the handshake is then repeated.
        size_t handshakes;
    };
    // Any answer that refuses gives 15 and silence gives 5, over either transport. The two
    // time-out texts differ by the blank before the address, so they can't share one expected
    // string.
    const Case cases[] = {
        {"busy_up", true, false, "machine is busy", 15, "machine is busy! it is cutting or paused, nothing can be uploaded", 1},
        {"busy_down", false, true, "machine is busy", 15, "machine is busy! it is cutting or paused, nothing can be set", 1},
        {"no_match_up", true, true, "what", 15, "error 015: test network no match! boards older than May 2018 cannot upload", 1},
        {"no_match_down", false, false, "what", 15, "error 015: test network no match! boards older than May 2018 cannot be set", 1},
        {"silent_up", true, false, "", 5, "error 005: test network (recv) time out! " + addr, 5},
        {"silent_down", false, true, "", 5, "error 005: test network (recv) time out!" + addr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.close_all_links();
        MachineSim sim(height_heads());
        ASSERT_TRUE(sim.ok()) << sim.error();
        MachineSim::Height h = machine_grid();
        h.open_reply = c.reply;
        sim.set_height(h);
        theEngine.m_port = c.tcp ? 5001 : 1236;
        fill_map(doc, 5, 6, [](int i, int j) { return i * 0.5 + j; });
        const std::vector<double> before = doc.m_height;
        m_msgs.shown.clear();
        EXPECT_EQ(c.upload ? doc.UploadHeightMap() : doc.DownloadHeightMap(), c.want);
        EXPECT_EQ(last_message(), c.message);
        std::vector<SimRequest> got = sim.requests();
        EXPECT_EQ(got.size(), c.handshakes);
        // Nothing but handshakes may have gone out: after a refusal there is no grid query and no
        // point.
        for (const SimRequest& r : got) EXPECT_EQ(r.text, c.upload ? "gpr(0)" : "spr(0)");
        EXPECT_EQ(doc.m_height, before);
        EXPECT_EQ(doc.m_height_rows, 5);
        // This holds for the TCP cases as well: a failed handshake closes the link, unlike a
        // finished transfer, which keeps it.
        EXPECT_EQ(theEngine.m_sock_connected, 0);
        EXPECT_EQ(theEngine.m_link_busy, 0);
    }
}

// Failures after the handshake: silence, a reply to another point, grids that do not fit and
// a refused point. An interrupted upload used to leave half a new map with its new size.
TEST_F(HeightMapTest, TransferFailuresLeaveTheMapAsItWas) {
    struct Case {
        const char* name;
        bool upload;
        void (*setup)(MachineSim& sim, MachineSim::Height& h);
        int want;
        const char* message;
        // Counts from the request after the handshake. For echo_of_another_point that is ghs, two
        // full rows of 11 and the points (2,0) to (2,3), 1 + 22 + 4 = 27: the transfer stops at
        // the first wrong echo.
        size_t requests;  // after the handshake
    };
    const Case cases[] = {
        {"silent_request", true,
         [](MachineSim& sim, MachineSim::Height&) {
             // Faults are used up one per request: the first entry lets the handshake through, and
             // the next five silence all the tries of ghs.
             sim.push_fault(SimFault::none);
             for (int k = 0; k < 5; ++k) sim.push_fault(SimFault::no_reply);
         },
         1, "error 009: recv graph time out! ", 5},
        {"echo_of_another_point", true,
         [](MachineSim& sim, MachineSim::Height&) { sim.set_reply("ght(2,3)", "ght(2,4,55)"); }, 1,
         "fbk param error! ", 1 + 2 * 11 + 4},
        {"step_0", true, [](MachineSim&, MachineSim::Height& h) { h.ghs[2] = 0; }, 1, "machine param error! ", 1},
        {"step_negative", true, [](MachineSim&, MachineSim::Height& h) { h.ghs[3] = -100; }, 1,
         "machine param error! ", 1},
        {"rows_1000", true,
         [](MachineSim&, MachineSim::Height& h) {
             // 1000 / 1 = 1000 rows, one more than the last index 999 that the grid can hold.
             h.ghs[0] = 1000, h.ghs[2] = 1;
         },
         1, "machine param error! ", 1},
        {"cols_240", true,
         [](MachineSim&, MachineSim::Height& h) {
             // 240 / 1 = 240 columns, one past the last index 239.
             h.ghs[1] = 240, h.ghs[3] = 1;
         },
         1, "machine param error! ", 1},
        {"map_off", true, [](MachineSim&, MachineSim::Height& h) { h.ghs[4] = 0; }, 1, "machine param error! ", 1},
        {"point_refused", false, [](MachineSim&, MachineSim::Height& h) { h.set_reply = "no"; }, 1,
         "error 010: check graph error!", 1},
        {"silent_point", false,
         [](MachineSim& sim, MachineSim::Height&) {
             // Two requests get through, the handshake and point (0,0). The five tries of the next
             // point stay unanswered, so 1 + 5 = 6 requests follow the handshake.
             sim.push_fault(SimFault::none);
             sim.push_fault(SimFault::none);
             for (int k = 0; k < 5; ++k) sim.push_fault(SimFault::no_reply);
         },
         1, "error 009: recv graph time out! ", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // m_port is still the 1236 from SetUp, so these cases run over UDP and have no TCP link to
        // close between simulators.
        MachineSim sim(height_heads());
        ASSERT_TRUE(sim.ok()) << sim.error();
        MachineSim::Height h = machine_grid();
        // The setup edits h, so it has to run before set_height passes h to the simulator.
        c.setup(sim, h);
        sim.set_height(h);
        fill_map(doc, 5, 6, [](int i, int j) { return i * 0.5 + j; });
        const std::vector<double> before = doc.m_height;
        m_msgs.shown.clear();
        EXPECT_EQ(c.upload ? doc.UploadHeightMap() : doc.DownloadHeightMap(), c.want);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(sim.requests().size(), 1 + c.requests);
        // The whole grid is compared, so an upload that breaks off midway must not have written
        // the points it already received into the document.
        EXPECT_EQ(doc.m_height, before);
        EXPECT_EQ(doc.m_height_rows, 5);
        EXPECT_EQ(doc.m_height_cols, 6);
        EXPECT_EQ(theEngine.m_link_busy, 0);
    }
}

// A reply longer than the reply buffer used to run over the request text behind it; it is cut
// at the buffer, and the requests after it go out whole.
TEST_F(HeightMapTest, LongReplyIsCutAtTheBuffer) {
    for (int port : {1236, 5001}) {
        SCOPED_TRACE(port);
        theEngine.close_all_links();
        theEngine.m_port = port;
        MachineSim sim(height_heads());
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim.set_height(machine_grid());
        std::string reply = "ghs(1000,1000,100,100,1)";
        // The five numbers stand in the first 24 characters and the rest is padding, so the cut
        // loses nothing the upload needs and it still succeeds.
        reply.resize(1400, 'x');
        sim.set_reply("ghs", reply);
        m_msgs.shown.clear();
        ASSERT_EQ(doc.UploadHeightMap(), 0) << last_message();
        EXPECT_EQ(doc.m_height[height_index(3, 7)], 1.25);
        std::vector<SimRequest> got = sim.requests();
        ASSERT_EQ(got.size(), 2u + 121);
        for (size_t k = 2; k < got.size(); ++k) {
            // Turns the log position back into a point: k = 42 is point 40, 40 / 11 = 3 and 40 %
            // 11 = 7, so ght(3,7) is expected there.
            const int i = static_cast<int>(k - 2) / 11, j = static_cast<int>(k - 2) % 11;
            EXPECT_EQ(got[k].text, vorn::c_format("ght(%d,%d)", i, j));
        }
    }
}
